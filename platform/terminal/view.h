// What the terminal should show for a screen of the virtual PC: 80 x 25 terminal cells, each a
// character and two PC colours, and the cursor.
//
// Text modes show their cells (40-column text as every character followed by a blank, so rows
// and columns stay where the PC had them). A graphics screen that holds nothing but text is
// shown as that text; any other graphics screen in the hybrid rendering: cells where text was
// drawn show the character (unless it is a blank drawn over since), every other cell a braille
// character whose dots are on where any pixel under them is on (OR, so one-pixel chart lines
// survive), in the cell's most frequent non-background colour. Without a UTF-8 locale the same
// pictures use ASCII only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Screen;
}

namespace pc::term {

inline constexpr int view_columns = 80;
inline constexpr int view_rows = 25;

struct ViewCell {
    char32_t ch = U' ';
    std::uint8_t fg = 7;  // PC colours
    std::uint8_t bg = 0;
    bool operator==(const ViewCell&) const = default;
};

// The terminal's cursor styles (DECSCUSR): blinking block or blinking underline.
enum class CursorShape { block = 1, underline = 3 };

struct View {
    std::vector<ViewCell> cells = std::vector<ViewCell>(view_columns * view_rows);
    bool cursor_visible = false;
    int cursor_row = 1, cursor_col = 1;  // terminal cell, from 1
    CursorShape cursor_shape = CursorShape::underline;

    ViewCell& at(int row, int col) { return cells[(row - 1) * view_columns + (col - 1)]; }
    const ViewCell& at(int row, int col) const {
        return cells[(row - 1) * view_columns + (col - 1)];
    }
};

// The character a code page 437 byte shows as: its Unicode form, or with `utf8` false an ASCII
// stand-in (+ - | for frames, # for blocks and shades, ? for the rest).
char32_t glyph(std::uint8_t cp437, bool utf8);
char32_t ascii_stand_in(std::uint8_t cp437);

// One braille cell for the pixels x0 <= x < x0 + w, y0 <= y < y0 + h of a framebuffer of
// `width` x `height` pixels (parts outside it count as off). Pixel value 0 is the background.
struct BrailleCell {
    int dots = 0;     // braille dot bits, as in U+2800 + dots
    int colour = -1;  // most frequent non-zero pixel value, -1 when every pixel is 0
};
BrailleCell braille_cell(const std::vector<std::uint8_t>& pixels, int width, int height, int x0,
                         int y0, int w, int h);
// The character for a braille cell: the braille pattern, or in ASCII '*' when any dot is on.
char32_t braille_glyph(int dots, bool utf8);

// True when no pixel outside the cells where text was drawn is set (a blank written as text
// draws nothing, so a pixel in its cell was drawn afterwards and belongs to a picture).
bool holds_only_text(const Screen& screen);

// The PC colour (0-15) nearest to a pixel value's RGB in the screen's current mode.
int pc_colour_of_pixel(const Screen& screen, std::uint8_t value);

View text_view(const Screen& screen, bool utf8);
View hybrid_view(const Screen& screen, bool utf8);
// The view for any screen: text, text-only graphics as text, other graphics as hybrid.
View view_of(const Screen& screen, bool utf8);

// `text` (ASCII) in lines of at most `width` characters, broken at blanks; a word longer than
// a line is broken where the line ends.
std::vector<std::string> wrapped_at_words(std::string_view text, int width);

}  // namespace pc::term
