/*
 * Turns the virtual screen into a frame of palette indexes, one byte per pixel, and picks the
 * whole-number scale at which to show it. `render_frame` chooses by mode: text cells are drawn
 * from the 8-pixel font, with the cursor kept apart as a rectangle so that it can blink without
 * changing the pixels, while graphics modes take the framebuffer as it is and set no cursor.
 * `best_scale` works from sizes alone.
 */
#include "frame.h"

#include <algorithm>
#include <cmath>

#include "pc/fonts.h"

namespace pc::window {
namespace {

constexpr int cell_px = 8;  // the colour adapter's text cells

// `row` and `col` count from 1, and bit 0x80 of a font row is the leftmost pixel. Row 2, column 3
// at width 640 starts at pixel 8 * 640 + 16 = 5136.
void draw_cell(Frame& f, const Font& font, int row, int col, Cell c) {
    for (int y = 0; y < cell_px; ++y) {
        const unsigned bits = font.rows[c.ch][static_cast<std::size_t>(y)];
        auto* out = &f.pixels[static_cast<std::size_t>(((row - 1) * cell_px + y) * f.width +
                                                       (col - 1) * cell_px)];
        for (int x = 0; x < cell_px; ++x) out[x] = (bits & (0x80u >> x)) != 0 ? c.fg : c.bg;
    }
}

// The cursor covers scan lines start to end of its cell (a start below the end shows the
// lines from the start to the bottom of the cell, as the adapter did).
void place_cursor(Frame& f, const Screen& screen) {
    const ModeInfo& info = screen.info();
    if (!screen.cursor_visible() || screen.row() < 1 || screen.row() > info.rows ||
        screen.col() < 1 || screen.col() > info.columns)
        return;
    auto [start, end] = screen.cursor_shape();
    start = std::clamp(start, 0, cell_px - 1);
    end = start > end ? cell_px - 1 : std::clamp(end, 0, cell_px - 1);
    f.cursor = true;
    f.cursor_x = (screen.col() - 1) * cell_px;
    f.cursor_y = (screen.row() - 1) * cell_px + start;
    f.cursor_w = cell_px;
    f.cursor_h = end - start + 1;
    f.cursor_colour = screen.cell(screen.row(), screen.col()).fg;
}

Frame render_text(const Screen& screen) {
    const ModeInfo& info = screen.info();
    Frame f;
    f.width = info.columns * cell_px;
    f.height = info.rows * cell_px;
    f.pixels.assign(static_cast<std::size_t>(f.width * f.height), 0);
    f.palette = pc_colours();
    const Font& font = shared_fonts().font8();
    for (int row = 1; row <= info.rows; ++row)
        for (int col = 1; col <= info.columns; ++col)
            draw_cell(f, font, row, col, screen.cell(row, col));
    place_cursor(f, screen);
    return f;
}

Frame render_graphics(const Screen& screen) {
    const ModeInfo& info = screen.info();
    Frame f;
    f.width = info.width_px;
    f.height = info.height_px;
    f.pixels = screen.framebuffer();
    const int colours = screen.mode() == Mode::cga320 ? 4 : 2;
    // Only the first entries are filled, 4 in `cga320` and 2 otherwise; the rest keep their
    // defaults.
    for (int v = 0; v < colours; ++v)
        f.palette[static_cast<std::size_t>(v)] = screen.pixel_rgb(static_cast<std::uint8_t>(v));
    return f;
}

}  // namespace

bool Frame::operator==(const Frame& o) const {
    const auto same_rgb = [](const Rgb& a, const Rgb& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    // The pixels come last, so the long comparison runs only when everything else matches.
    return width == o.width && height == o.height && cursor == o.cursor && cursor_x == o.cursor_x &&
           cursor_y == o.cursor_y && cursor_w == o.cursor_w && cursor_h == o.cursor_h &&
           cursor_colour == o.cursor_colour &&
           std::equal(palette.begin(), palette.end(), o.palette.begin(), same_rgb) &&
           pixels == o.pixels;
}

Frame render_frame(const Screen& screen) {
    return is_graphics(screen.mode()) ? render_graphics(screen) : render_text(screen);
}

Scale best_scale(int width, int height, int area_w, int area_h) {
    constexpr double monitor = 4.0 / 3.0, tolerance = 0.10;
    Scale best{};
    double best_error = 1e9;
    long best_area = 0;
    const int max_x = std::max(1, area_w / std::max(1, width));
    const int max_y = std::max(1, area_h / std::max(1, height));
    for (int sx = 1; sx <= max_x; ++sx) {
        for (int sy = 1; sy <= max_y; ++sy) {
            const double aspect = static_cast<double>(sx * width) / (sy * height);
            // The logarithm weighs too wide and too tall alike. For 640 x 200 in 1152 x 921 `sx`
            // can only be 1; `sy` 2 gives error 0.18 and `sy` 3 gives 0.22, so 1 x 2 wins.
            const double error = std::abs(std::log(aspect / monitor));
            const long area = static_cast<long>(sx) * width * sy * height;
            // Within the tolerance the largest picture wins; outside it the truest one.
            const bool within = error <= tolerance, best_within = best_error <= tolerance;
            // Equal ratios such as 1 x 1 and 2 x 2 may differ by rounding, hence the 1e-9 margin
            // within which the larger area wins.
            const bool better =
                within ? (!best_within || area > best_area)
                       : (!best_within && (error < best_error - 1e-9 ||
                                           (error < best_error + 1e-9 && area > best_area)));
            if (better) {
                best = {sx, sy};
                best_error = error;
                best_area = area;
            }
        }
    }
    return best;
}

}  // namespace pc::window
