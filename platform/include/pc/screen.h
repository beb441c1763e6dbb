// The screen of the virtual PC: one text mode (80 or 40 columns by 25 rows of cells) and three
// graphics modes. Programs write text through the same calls in every mode; in a graphics mode
// the characters are drawn into the framebuffer in the mode's character grid, and a text shadow
// remembers which character went where (for transcripts and for showing text-only graphics
// screens as text). Rows and columns count from 1; pixels from 0.
//
// The screen only models; backends read it (cells, framebuffer, palette, `generation`) to show it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

class Fonts;

enum class Mode { text80, text40, cga640, cga320, herc720 };

struct ModeInfo {
    int width_px, height_px;  // 0 for text modes
    int columns, rows;        // character grid
    int cell_w, cell_h;       // pixels of one character cell (0 in text modes)
};
ModeInfo mode_info(Mode mode);

// Where the cell (row, col), counting from 1, is in Screen::cells(); where the pixel
// (x_px, y_px) is in a framebuffer (or a saved block) `width_px` pixels wide.
inline std::size_t cell_index(const ModeInfo& info, int row, int col) {
    return static_cast<std::size_t>((row - 1) * info.columns + (col - 1));
}
inline std::size_t pixel_index(int width_px, int x_px, int y_px) {
    return static_cast<std::size_t>(y_px) * static_cast<std::size_t>(width_px) +
           static_cast<std::size_t>(x_px);
}
bool is_graphics(Mode mode);
const char* mode_name(Mode mode);  // "text", "640x200", "320x200", "720x348"

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;  // 0-15
    std::uint8_t bg = 0;  // 0-7
    bool operator==(const Cell&) const = default;
};

enum class LineEnd { stay, newline };

struct Rgb {
    std::uint8_t r, g, b;
};

// The 16 PC colours as RGB.
const std::array<Rgb, 16>& pc_colours();

// A saved rectangle of pixels (GET/PUT). In graphics modes it also carries the text shadow of
// the character cells that lie wholly inside it, so text moved by a put stays readable as text.
struct PixelBlock {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    int x_px = 0, y_px = 0;  // where it was taken from
    struct ShadowCell {
        int row, col;
        Cell cell;
        bool joined = false;  // written with the character to its left
    };
    std::vector<ShadowCell> text;
};

// A 16-bit line style: bit 15 is the first pixel. 0xFFFF is solid.
struct LineStyle {
    std::uint16_t pattern = 0xFFFF;
    static LineStyle solid() { return {0xFFFF}; }
    static LineStyle of(std::uint16_t p) { return {p}; }
};

enum class BoxFill { outline, filled };

class Screen {
  public:
    explicit Screen(const Fonts* fonts = nullptr);

    // Mode: selecting a mode clears the screen, resets viewport, window and cursor to (1, 1).
    // Text modes start in colours 7 on 0; graphics modes draw text and draw strings in their
    // highest colour (1, or 3 in 320 x 200) until told otherwise.
    void set_mode(Mode mode);
    Mode mode() const { return mode_; }
    const ModeInfo& info() const { return info_; }

    // ---- text, in every mode ----
    void locate(int row, int col);
    int row() const { return row_; }
    int col() const { return col_; }
    // Writes code page 437 bytes at the cursor, every byte as its glyph (control codes too).
    // Writing past the last column wraps to the next row; a line end moves to column 1 of the
    // next row; on the last row both go to its column 1 and leave the screen as it is (no
    // scrolling).
    void print(std::string_view cp437, LineEnd end = LineEnd::stay);
    // Text modes: every cell blank in the current colours. Graphics modes: the whole
    // framebuffer to 0 and the text shadow emptied. The cursor goes to (1, 1).
    void cls();
    // Text modes: foreground 0-15 (blink bits dropped), background 0-15, shown as bg - 8 when
    // above 7. Graphics modes: the colour text is drawn in (masked to the mode's colours); the
    // background is ignored (320 x 200 has set_background).
    void color(int fg, int bg);
    void set_foreground(int fg);
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    void set_border(int colour) {
        border_ = colour & 15;
        ++generation_;
    }
    int border() const { return border_; }
    void show_cursor(bool visible);
    void set_cursor_shape(int start_line, int end_line);
    bool cursor_visible() const { return cursor_visible_; }
    std::pair<int, int> cursor_shape() const { return {cursor_start_, cursor_end_}; }

    // Text cells: the text screen in text modes, the text shadow in graphics modes
    // (ch ' ' and colours 0/0 where no text was drawn).
    Cell cell(int row, int col) const;
    const std::vector<Cell>& cells() const { return cells_; }
    // Graphics modes: true where a character was drawn into that cell (blank included).
    bool text_drawn(int row, int col) const;
    // Graphics modes: true where the character of that cell was written by the same print as
    // the one in the cell to its left (a word's letters, not characters placed one by one).
    bool text_joined(int row, int col) const;

    // ---- graphics ----
    // 320 x 200: COLOR background, palette 0 (green, red, brown).
    void set_background(int colour);
    // Viewport in physical pixels (inclusive). Drawing is clipped to it; without a window,
    // coordinates are pixels relative to its top-left corner.
    void set_viewport(int x1, int y1, int x2, int y2);
    void reset_viewport();
    // World window inside the viewport: (x1, y1) lower left, (x2, y2) upper right; y upward.
    void set_window(double x1, double y1, double x2, double y2);
    void reset_window();

    // Colour numbers are masked to the mode's colours (0-1, or 0-3 in 320 x 200). Coordinates
    // round to the nearest pixel, halves to even; non-finite ones draw nothing.
    void pset(double x, double y, int colour);
    int point(int x_px, int y_px) const;  // physical pixel, -1 outside the screen
    void line(double x1, double y1, double x2, double y2, int colour,
              LineStyle style = LineStyle::solid());
    void box(double x1, double y1, double x2, double y2, int colour, BoxFill fill);
    // Radius in x units; the vertical radius is radius * aspect (in pixels).
    void circle(double x, double y, double radius, int colour, double aspect);
    // Relative draw string from the last point: U D L R with counts, B (move without drawing),
    // N (draw, then return), E F G H (diagonals), M x,y (relative with a sign); C n sets the
    // colour (the mode's highest colour after set_mode). Unknown commands are skipped.
    void draw(std::string_view commands);
    void set_last_point(double x, double y);
    // The last point referenced, in physical pixels.
    std::pair<int, int> last_point() const { return {last_x_, last_y_}; }
    // GET / PUT of a physical rectangle (inclusive corners, clipped to the screen). Clearing
    // or putting a rectangle empties the text shadow of the cells wholly inside it; a put that
    // moves a block by whole cells brings the block's text shadow along.
    PixelBlock get_block(int x1_px, int y1_px, int x2_px, int y2_px) const;
    void put_block(int x_px, int y_px, const PixelBlock& block);
    void clear_block(int x1_px, int y1_px, int x2_px, int y2_px);

    // Framebuffer: one byte per pixel (colour number), row by row.
    const std::vector<std::uint8_t>& framebuffer() const { return pixels_; }
    // The RGB colour of a pixel value in the current mode (two-colour modes: black / white;
    // 320 x 200: background and palette 0).
    Rgb pixel_rgb(std::uint8_t value) const;

    // Counts every change, so backends can tell whether to present again.
    std::uint64_t generation() const { return generation_; }

  private:
    const Fonts* fonts_;
    Mode mode_ = Mode::text80;
    ModeInfo info_{};
    std::vector<Cell> cells_;
    std::vector<bool> drawn_;
    std::vector<bool> joined_;
    std::vector<std::uint8_t> pixels_;
    int row_ = 1, col_ = 1;
    int fg_ = 7, bg_ = 0, border_ = 0;
    int graphics_background_ = 0;
    bool cursor_visible_ = true;
    int cursor_start_ = 6, cursor_end_ = 7;
    int vx1_ = 0, vy1_ = 0, vx2_ = 0, vy2_ = 0;
    bool window_ = false;
    double wx1_ = 0, wy1_ = 0, wx2_ = 1, wy2_ = 1;
    int last_x_ = 0, last_y_ = 0;
    int draw_colour_ = 1;
    std::uint64_t generation_ = 0;

    void put_char(std::uint8_t ch, bool joined);
    void advance_cursor();
    void next_line();
    void draw_glyph(int row, int col, std::uint8_t ch, bool joined);
    void plot(int x_px, int y_px, int colour);  // physical, clipped to the viewport
    void line_px(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern);
    void fill_px(int x1, int y1, int x2, int y2, int colour);
    void clear_shadow_inside(int x1, int y1, int x2, int y2);
    int max_colour() const;
    std::uint8_t pixel_value(int colour) const;
    std::pair<int, int> to_physical(double x, double y) const;
    double x_scale() const;
};

}  // namespace pc
