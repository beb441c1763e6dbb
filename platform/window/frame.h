// What the window shows, as a value: the PC's picture as colour indices with its palette, the
// text cursor, and the title. The program renders it from the screen model; the window process
// scales and shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/screen.h"

namespace pc::window {

struct Frame {
    int width = 0, height = 0;         // the PC's pixels: 640 x 200, 320 x 200 or 720 x 348
    std::vector<std::uint8_t> pixels;  // colour indices, row by row
    std::array<Rgb, 16> palette{};     // index -> RGB as the PC showed it
    bool cursor = false;               // the blinking text cursor (text modes only)
    int cursor_x = 0, cursor_y = 0, cursor_w = 0, cursor_h = 0;
    std::uint8_t cursor_colour = 7;
    bool operator==(const Frame& o) const;
};

// Text modes in the colour adapter's 8 x 8 cells (80 columns: 640 x 200, 40 columns: 320 x 200);
// graphics modes as their framebuffer.
Frame render_frame(const Screen& screen);

// Whole-number scale per axis that keeps the monitor's 4 : 3 picture and fits `area_w` x
// `area_h`; at least 1 x 1.
struct Scale {
    int x = 1, y = 1;
};
Scale best_scale(int width, int height, int area_w, int area_h);

}  // namespace pc::window
