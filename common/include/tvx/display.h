// DisplayType, the display letter of the settings ("C" the colour graphics adapter, any other
// letter the monochrome high-resolution one), decoded once into what it implies: the mode of
// the menu and entry screens, the mode of the graphs and the pixel size of a character cell.
#pragma once

#include <string_view>

#include "pc/screen.h"

namespace tvx {

enum class Display { colour, monochrome };

Display decode_display(std::string_view display_type);

// Menu and entry screens: the 80 x 25 text mode on "C", else the 720 x 348 graphics mode with
// the text grid drawn in it.
pc::Mode text_mode(Display display);
// Graphs: 640 x 200 on "C", else 720 x 348.
pc::Mode graph_mode(Display display);

// The colours of a screen on the colour display: (c1, c2) the ordinary text, (c4, c3) the frame
// lines and the messages.
struct ColourSet {
    int c1 = 15, c2 = 9, c3 = 0, c4 = 10;
};

// CellWidth x CellHeight, the cell of the graph mode: 8 x 8 for "C", 9 x 14 otherwise.
struct CellSize {
    int width, height;
};
CellSize cell_size(Display display);

}  // namespace tvx
