// The screen model. Text modes keep cells only; graphics modes keep one byte per pixel plus the
// text shadow (what character was drawn into which cell). Every drawing primitive maps its
// coordinates through the world window and the viewport to physical pixels, then writes through
// `plot`, the one place where clipping happens. Text drawn in a graphics mode is not clipped by
// the viewport (as on the PC, the viewport belongs to the graphics statements only).
// The draw-string interpreter is in screen_draw.cpp, GET and PUT in screen_blocks.cpp.
#include "pc/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pc/fonts.h"

namespace pc {
namespace {

// Coordinates far outside the screen are held at the range of the PC's 16-bit pixel numbers.
constexpr double coordinate_limit = 32767.0;
// Larger radii draw nothing visible that a smaller one would not; they would only take time.
constexpr double radius_limit = 4096.0;

// Coordinates become whole pixels as the PC's BASIC converts them: to the nearest integer,
// halves to the even neighbour.
int nearest(double v) {
    return static_cast<int>(std::nearbyint(std::clamp(v, -coordinate_limit, coordinate_limit)));
}

bool finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

// Floor division for a positive divisor.
long long floor_div(long long num, long long den) {
    long long q = num / den;
    return (num % den != 0 && num < 0) ? q - 1 : q;
}

}  // namespace

ModeInfo mode_info(Mode mode) {
    switch (mode) {
        case Mode::text80:
            return {0, 0, 80, 25, 0, 0};
        case Mode::text40:
            return {0, 0, 40, 25, 0, 0};
        case Mode::cga640:
            return {640, 200, 80, 25, 8, 8};
        case Mode::cga320:
            return {320, 200, 40, 25, 8, 8};
        case Mode::herc720:
            return {720, 348, 80, 25, 9, 14};
    }
    return {0, 0, 80, 25, 0, 0};
}

bool is_graphics(Mode mode) {
    return mode != Mode::text80 && mode != Mode::text40;
}

const char* mode_name(Mode mode) {
    switch (mode) {
        case Mode::cga640:
            return "640x200";
        case Mode::cga320:
            return "320x200";
        case Mode::herc720:
            return "720x348";
        default:
            return "text";
    }
}

const std::array<Rgb, 16>& pc_colours() {
    static const std::array<Rgb, 16> colours = {{{0x00, 0x00, 0x00},
                                                 {0x00, 0x00, 0xAA},
                                                 {0x00, 0xAA, 0x00},
                                                 {0x00, 0xAA, 0xAA},
                                                 {0xAA, 0x00, 0x00},
                                                 {0xAA, 0x00, 0xAA},
                                                 {0xAA, 0x55, 0x00},
                                                 {0xAA, 0xAA, 0xAA},
                                                 {0x55, 0x55, 0x55},
                                                 {0x55, 0x55, 0xFF},
                                                 {0x55, 0xFF, 0x55},
                                                 {0x55, 0xFF, 0xFF},
                                                 {0xFF, 0x55, 0x55},
                                                 {0xFF, 0x55, 0xFF},
                                                 {0xFF, 0xFF, 0x55},
                                                 {0xFF, 0xFF, 0xFF}}};
    return colours;
}

Screen::Screen(const Fonts* fonts) : fonts_(fonts) {
    set_mode(Mode::text80);
}

// ---- modes and text ----

void Screen::set_mode(Mode mode) {
    mode_ = mode;
    info_ = mode_info(mode);
    const auto cell_count = static_cast<std::size_t>(info_.columns * info_.rows);
    cells_.assign(cell_count, Cell{});
    drawn_.assign(cell_count, false);
    joined_.assign(cell_count, false);
    pixels_.assign(static_cast<std::size_t>(info_.width_px * info_.height_px), 0);
    if (is_graphics(mode)) {
        fg_ = max_colour();
        bg_ = 0;
        // The shadow holds no text yet: blank cells in colour 0 on 0.
        for (Cell& c : cells_) c = Cell{' ', 0, 0};
    } else {
        fg_ = 7;
        bg_ = 0;
    }
    draw_colour_ = max_colour();
    graphics_background_ = 0;
    row_ = col_ = 1;
    reset_viewport();
    ++generation_;
}

void Screen::locate(int row, int col) {
    row_ = std::clamp(row, 1, info_.rows);
    col_ = std::clamp(col, 1, info_.columns);
    ++generation_;
}

// A text that ends in the last column has already moved the cursor to the next row; its line
// end then adds no second move, so a full-width line is followed by the next row, not a gap.
void Screen::print(std::string_view cp437, LineEnd end) {
    int last_row = 0, last_col = 0;  // where the previous character of this text went
    for (char c : cp437) {
        const bool joined = row_ == last_row && col_ == last_col + 1;
        last_row = row_;
        last_col = col_;
        put_char(static_cast<std::uint8_t>(c), joined);
    }
    const bool ended_by_wrap = !cp437.empty() && col_ == 1;
    if (end == LineEnd::newline && !ended_by_wrap) next_line();
    ++generation_;
}

// Every byte is a glyph: the programs write the arrows (24-27) and frame characters directly.
void Screen::put_char(std::uint8_t ch, bool joined) {
    if (is_graphics(mode_)) {
        draw_glyph(row_, col_, ch, joined);
    } else {
        auto index = cell_index(info_, row_, col_);
        cells_[index] =
            Cell{ch, static_cast<std::uint8_t>(fg_ & 15), static_cast<std::uint8_t>(bg_ & 7)};
    }
    advance_cursor();
}

void Screen::advance_cursor() {
    if (++col_ > info_.columns) next_line();
}

// No scrolling: on the last row the cursor goes back to its first column.
void Screen::next_line() {
    col_ = 1;
    if (row_ < info_.rows) ++row_;
}

void Screen::cls() {
    if (is_graphics(mode_)) {
        std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
        std::fill(cells_.begin(), cells_.end(), Cell{' ', 0, 0});
        std::fill(drawn_.begin(), drawn_.end(), false);
        std::fill(joined_.begin(), joined_.end(), false);
    } else {
        const Cell blank{' ', static_cast<std::uint8_t>(fg_ & 15),
                         static_cast<std::uint8_t>(bg_ & 7)};
        std::fill(cells_.begin(), cells_.end(), blank);
    }
    row_ = col_ = 1;
    ++generation_;
}

void Screen::color(int fg, int bg) {
    if (is_graphics(mode_)) {
        fg_ = pixel_value(fg);
    } else {
        fg_ = fg & 15;
        bg_ = bg & 15;
    }
    ++generation_;
}

void Screen::set_foreground(int fg) {
    color(fg, bg_);
}

void Screen::show_cursor(bool visible) {
    cursor_visible_ = visible;
    ++generation_;
}

void Screen::set_cursor_shape(int start_line, int end_line) {
    cursor_start_ = std::clamp(start_line, 0, 31);
    cursor_end_ = std::clamp(end_line, 0, 31);
    ++generation_;
}

Cell Screen::cell(int row, int col) const {
    if (row < 1 || row > info_.rows || col < 1 || col > info_.columns) {
        return is_graphics(mode_) ? Cell{' ', 0, 0} : Cell{};
    }
    return cells_[cell_index(info_, row, col)];
}

bool Screen::text_drawn(int row, int col) const {
    if (!is_graphics(mode_) || row < 1 || row > info_.rows || col < 1 || col > info_.columns)
        return false;
    return drawn_[cell_index(info_, row, col)];
}

bool Screen::text_joined(int row, int col) const {
    return text_drawn(row, col) && joined_[cell_index(info_, row, col)];
}

// A character cell of a graphics mode: the glyph in the text colour on colour 0. In 9-pixel
// cells the line-drawing characters 192-223 repeat their eighth column in the ninth.
void Screen::draw_glyph(int row, int col, std::uint8_t ch, bool joined) {
    if (fonts_ == nullptr) fonts_ = &shared_fonts();
    const Font& font = fonts_->for_height(info_.cell_h);
    const auto& glyph = font.rows[ch];
    const bool extend = ch >= 192 && ch <= 223;
    const int x0 = (col - 1) * info_.cell_w;
    const int y0 = (row - 1) * info_.cell_h;
    const int height = std::min(info_.cell_h, info_.height_px - y0);
    const auto colour = static_cast<std::uint8_t>(fg_);
    for (int y = 0; y < height; ++y) {
        const unsigned bits = glyph[static_cast<std::size_t>(y)];
        std::uint8_t* out = &pixels_[pixel_index(info_.width_px, x0, y0 + y)];
        for (int x = 0; x < info_.cell_w; ++x) {
            const unsigned mask = x < 8 ? (0x80u >> x) : (extend ? 0x01u : 0u);
            out[x] = (bits & mask) != 0 ? colour : std::uint8_t{0};
        }
    }
    const auto index = cell_index(info_, row, col);
    cells_[index] = ch == ' ' ? Cell{' ', 0, 0} : Cell{ch, colour, 0};
    drawn_[index] = true;
    joined_[index] = joined;
}

// ---- graphics state ----

int Screen::max_colour() const {
    switch (mode_) {
        case Mode::cga320:
            return 3;
        case Mode::cga640:
        case Mode::herc720:
            return 1;
        default:
            return 15;
    }
}

// Colour numbers are masked to the mode's bits, as the display adapter does.
std::uint8_t Screen::pixel_value(int colour) const {
    return static_cast<std::uint8_t>(colour & max_colour());
}

void Screen::set_background(int colour) {
    graphics_background_ = colour & 15;
    ++generation_;
}

void Screen::set_viewport(int x1, int y1, int x2, int y2) {
    if (!is_graphics(mode_)) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    vx1_ = std::clamp(x1, 0, info_.width_px - 1);
    vx2_ = std::clamp(x2, 0, info_.width_px - 1);
    vy1_ = std::clamp(y1, 0, info_.height_px - 1);
    vy2_ = std::clamp(y2, 0, info_.height_px - 1);
    window_ = false;
}

void Screen::reset_viewport() {
    vx1_ = vy1_ = 0;
    vx2_ = std::max(0, info_.width_px - 1);
    vy2_ = std::max(0, info_.height_px - 1);
    window_ = false;
    last_x_ = (vx2_ + 1) / 2;
    last_y_ = (vy2_ + 1) / 2;
}

// A window with no width or no height cannot be mapped and is refused (the old one stays).
void Screen::set_window(double x1, double y1, double x2, double y2) {
    if (!finite(x1, y1) || !finite(x2, y2) || x1 == x2 || y1 == y2) return;
    wx1_ = x1;
    wy1_ = y1;
    wx2_ = x2;
    wy2_ = y2;
    window_ = true;
}

void Screen::reset_window() {
    window_ = false;
}

double Screen::x_scale() const {
    return window_ ? (vx2_ - vx1_) / (wx2_ - wx1_) : 1.0;
}

std::pair<int, int> Screen::to_physical(double x, double y) const {
    if (!window_) return {vx1_ + nearest(x), vy1_ + nearest(y)};
    const double px = vx1_ + (x - wx1_) * (vx2_ - vx1_) / (wx2_ - wx1_);
    const double py = vy1_ + (wy2_ - y) * (vy2_ - vy1_) / (wy2_ - wy1_);
    return {nearest(px), nearest(py)};
}

// ---- primitives ----

void Screen::plot(int x_px, int y_px, int colour) {
    if (x_px < vx1_ || x_px > vx2_ || y_px < vy1_ || y_px > vy2_) return;
    pixels_[pixel_index(info_.width_px, x_px, y_px)] = static_cast<std::uint8_t>(colour);
}

void Screen::pset(double x, double y, int colour) {
    if (!is_graphics(mode_) || !finite(x, y)) return;
    auto [px, py] = to_physical(x, y);
    plot(px, py, pixel_value(colour));
    last_x_ = px;
    last_y_ = py;
    ++generation_;
}

int Screen::point(int x_px, int y_px) const {
    if (!is_graphics(mode_) || x_px < 0 || y_px < 0 || x_px >= info_.width_px ||
        y_px >= info_.height_px)
        return -1;
    return pixels_[pixel_index(info_.width_px, x_px, y_px)];
}

void Screen::line(double x1, double y1, double x2, double y2, int colour, LineStyle style) {
    if (!is_graphics(mode_) || !finite(x1, y1) || !finite(x2, y2)) return;
    auto [px1, py1] = to_physical(x1, y1);
    auto [px2, py2] = to_physical(x2, y2);
    line_px(px1, py1, px2, py2, pixel_value(colour), style.pattern);
    last_x_ = px2;
    last_y_ = py2;
    ++generation_;
}

// Bresenham's line as the rounding of the ideal line. The pixels are computed from the end with
// the smaller major coordinate, so a line and its reverse cover the same pixels; the pattern
// counter walks from the first end given (bit 15 first). Only the steps whose major coordinate
// lies inside the viewport are visited.
void Screen::line_px(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern) {
    const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int major1 = x_major ? x1 : y1, major2 = x_major ? x2 : y2;
    const int minor1 = x_major ? y1 : x1, minor2 = x_major ? y2 : x2;
    const bool reversed = major2 < major1;
    const int c_major = reversed ? major2 : major1;
    const int c_minor = reversed ? minor2 : minor1;
    const long long n = std::abs(major2 - major1);
    const long long m = reversed ? minor1 - minor2 : minor2 - minor1;
    const int lo = x_major ? vx1_ : vy1_, hi = x_major ? vx2_ : vy2_;
    const long long i_first = std::max<long long>(0, lo - c_major);
    const long long i_last = std::min<long long>(n, hi - c_major);
    for (long long i = i_first; i <= i_last; ++i) {
        const long long k = reversed ? n - i : i;  // position along the line as drawn
        if ((pattern & (0x8000u >> (k % 16))) == 0) continue;
        const long long minor = n == 0 ? c_minor : c_minor + floor_div(2 * i * m + n, 2 * n);
        const int a = c_major + static_cast<int>(i), b = static_cast<int>(minor);
        plot(x_major ? a : b, x_major ? b : a, colour);
    }
}

void Screen::fill_px(int x1, int y1, int x2, int y2, int colour) {
    const int left = std::max(std::min(x1, x2), vx1_), right = std::min(std::max(x1, x2), vx2_);
    const int top = std::max(std::min(y1, y2), vy1_), bottom = std::min(std::max(y1, y2), vy2_);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            pixels_[pixel_index(info_.width_px, x, y)] = static_cast<std::uint8_t>(colour);
        }
    }
}

void Screen::box(double x1, double y1, double x2, double y2, int colour, BoxFill fill) {
    if (!is_graphics(mode_) || !finite(x1, y1) || !finite(x2, y2)) return;
    auto [px1, py1] = to_physical(x1, y1);
    auto [px2, py2] = to_physical(x2, y2);
    const int value = pixel_value(colour);
    if (fill == BoxFill::filled) {
        fill_px(px1, py1, px2, py2, value);
    } else {
        line_px(px1, py1, px2, py1, value, 0xFFFF);
        line_px(px2, py1, px2, py2, value, 0xFFFF);
        line_px(px2, py2, px1, py2, value, 0xFFFF);
        line_px(px1, py2, px1, py1, value, 0xFFFF);
    }
    last_x_ = px2;
    last_y_ = py2;
    ++generation_;
}

// An ellipse outline from both directions: for every column offset the nearest row on the
// curve, and for every row offset the nearest column, so steep and flat parts stay connected.
void Screen::circle(double x, double y, double radius, int colour, double aspect) {
    if (!is_graphics(mode_) || !finite(x, y) || !finite(radius, aspect)) return;
    const auto [px, py] = to_physical(x, y);
    const int cx = px, cy = py;  // named copies, so the lambda below can capture them
    // A world window of almost no width makes the scale infinite, and a radius of 0 then gives
    // NaN pixels: no pixels, rather than a NaN turned into a count.
    auto pixels = [](double r) {
        return std::isnan(r) ? 0.0 : std::min(std::abs(r), radius_limit);
    };
    const double rx = pixels(radius * x_scale());
    const double ry = pixels(rx * aspect);
    const int value = pixel_value(colour);
    auto plot4 = [&](int dx, int dy) {
        plot(cx + dx, cy + dy, value);
        plot(cx - dx, cy + dy, value);
        plot(cx + dx, cy - dy, value);
        plot(cx - dx, cy - dy, value);
    };
    for (int dx = 0; dx <= static_cast<int>(rx); ++dx) {
        const double t = rx > 0 ? dx / rx : 0.0;
        plot4(dx, nearest(ry * std::sqrt(std::max(0.0, 1.0 - t * t))));
    }
    for (int dy = 0; dy <= static_cast<int>(ry); ++dy) {
        const double t = ry > 0 ? dy / ry : 0.0;
        plot4(nearest(rx * std::sqrt(std::max(0.0, 1.0 - t * t))), dy);
    }
    last_x_ = cx;
    last_y_ = cy;
    ++generation_;
}

void Screen::set_last_point(double x, double y) {
    if (!finite(x, y)) return;
    auto [px, py] = to_physical(x, y);
    last_x_ = px;
    last_y_ = py;
}

// ---- colours ----

Rgb Screen::pixel_rgb(std::uint8_t value) const {
    const auto& pal = pc_colours();
    switch (mode_) {
        case Mode::cga640:
        case Mode::herc720:
            return value != 0 ? pal[15] : pal[0];
        case Mode::cga320: {
            static constexpr std::array<int, 4> palette0 = {0, 2, 4, 6};  // green, red, brown
            value &= 3;
            return value == 0 ? pal[static_cast<std::size_t>(graphics_background_)]
                              : pal[static_cast<std::size_t>(palette0[value])];
        }
        default:
            return pal[value & 15];
    }
}

}  // namespace pc
