// What the terminal should show for a screen of the virtual PC: a block of terminal cells, each
// a character and two PC colours, centred in the terminal, and the cursor.
//
// Text modes show their 80 x 25 cells (40-column text as every character followed by a blank,
// so rows and columns stay where the PC had them). A graphics screen that holds nothing but text
// is shown as that text; any other graphics screen in the hybrid rendering, enlarged by the
// largest whole number that fits the terminal (80 x 25 cells times `scale`): every cell whose
// pixels are all one colour a blank in that colour; in other cells braille dots (2 x 4 a cell)
// mark the pixels that differ from the cell's main colour, in their own colour, on the main
// colour. The text drawn on the screen (unless a blank drawn over since) shows as text: a word
// from the scaled cell of its first character on, its letters together; characters placed one
// by one each at its scaled cell (the first column and middle row of its block); between two
// line characters such as '-', the line goes on. Without a UTF-8 locale the same pictures use
// ASCII only.
//
// The picture's pixels become dots by the rule of `picture_dots`: thin lines and markers keep
// every dot, while grid lines that fall on neighbouring dots are thinned so that a dense grid
// does not turn into solid cells. On two-colour screens the same rule tells the grid from the
// figure, and the grid's dots are dimmer.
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
    View() = default;
    explicit View(int times) : scale(times), cells(cell_count(times)) {}

    int scale = 1;          // the cells are 80 x 25 times this
    int top = 1, left = 1;  // the terminal row and column of the first cell
    std::vector<ViewCell> cells = std::vector<ViewCell>(cell_count(1));
    bool cursor_visible = false;
    int cursor_row = 1, cursor_col = 1;  // cell of the view, from 1
    CursorShape cursor_shape = CursorShape::underline;
    // One line of ASCII outside the cells, at terminal row `note_row` from column `left` (none
    // when empty).
    std::string note;
    int note_row = 0;

    int columns() const { return view_columns * scale; }
    int rows() const { return view_rows * scale; }
    ViewCell& at(int row, int col) { return cells[(row - 1) * columns() + (col - 1)]; }
    const ViewCell& at(int row, int col) const { return cells[(row - 1) * columns() + (col - 1)]; }
    bool same_place(const View& other) const {
        return scale == other.scale && top == other.top && left == other.left;
    }

  private:
    static std::size_t cell_count(int times) {
        return static_cast<std::size_t>(view_columns * view_rows * times * times);
    }
};

// Where a view goes in a terminal of `columns` x `rows` cells (0 when unknown): `scale` the
// largest whole number with 80 x 25 times it inside the terminal when `enlarge`, else 1; the
// block centred (odd spare rows and columns leave one more below and to the right).
struct Placement {
    int scale = 1;
    int top = 1, left = 1;
};
Placement placement_in(int columns, int rows, bool enlarge);
// The terminal row for a note beside `view` in a terminal of `rows` rows: the row below the
// view, else the row above it; 0 when the view takes every row.
int note_row_for(const View& view, int rows);

// The character a code page 437 byte shows as: its Unicode form, or with `utf8` false an ASCII
// stand-in (+ - | for frames, # for blocks and shades, ? for the rest).
char32_t glyph(std::uint8_t cp437, bool utf8);
char32_t ascii_stand_in(std::uint8_t cp437);

// A picture of `width` x `height` pixels (one byte each, 0 the background) reduced to
// `dot_width` x `dot_height` braille dots (1 on, 0 off). Each dot stands for the pixels that fall
// on it. Pixels on straight lines at least `long_line` pixels long, horizontal or vertical (gaps
// of one pixel allowed, so dotted grid lines count), are grid; all others are figure (markers,
// fitted and sloping lines, curves). A dot is on when a figure pixel falls on it; grid dots are
// thinned across their lines: of grid dots next to each other across the lines' direction (a
// column of dots for horizontal lines, a row for vertical ones), every second one stays off, so
// lines closer than a dot stay apart as stripes instead of filling the cell.
inline constexpr int long_line = 16;
struct Dots {
    int width = 0, height = 0;
    std::vector<std::uint8_t> on;
    bool at(int x, int y) const { return on[static_cast<std::size_t>(y * width + x)] != 0; }
};
Dots picture_dots(const std::vector<std::uint8_t>& pixels, int width, int height, int dot_width,
                  int dot_height);

// A picture of `width` x `height` pixels, one PC colour each (0-15), as `columns` x `rows`
// braille cells: each cell's `bg` the colour most of its pixels have (ties to `background`,
// else to the lower colour), its dots the pixels of other colours by the rule of
// `picture_dots`, and `fg` their colour: the most frequent among those that are not grid (a
// point or a line over a grid, or a band, has its own colour), else among them all.
struct BrailleCell {
    int dots = 0;  // braille dot bits; fg is 7 without dots
    std::uint8_t fg = 7, bg = 0;
    bool operator==(const BrailleCell&) const = default;
};
std::vector<BrailleCell> braille_cells(const std::vector<std::uint8_t>& colours, int width,
                                       int height, int columns, int rows, std::uint8_t background);
// On a two-colour screen, the cells (as `braille_cells` made them of `colours`) whose pixels
// other than `background` all lie on long straight lines (the grid and frames, as
// `picture_dots` tells grid from figure) show their lit colour as `grid_colour`, so markers,
// fitted lines and chart lines stand out in the lit colour.
inline constexpr std::uint8_t grid_colour = 8;  // dark grey
void dim_grid(std::vector<BrailleCell>& cells, const std::vector<std::uint8_t>& colours, int width,
              int height, int columns, int rows, std::uint8_t background);
// The braille dot bits (as in U+2800 + bits) of the cell whose top-left dot is (x0, y0).
int cell_dots(const Dots& dots, int x0, int y0);
// The character for a braille cell: the braille pattern, or in ASCII '*' when any dot is on.
char32_t braille_glyph(int dots, bool utf8);

// True when no pixel outside the cells where text was drawn is set (a blank written as text
// draws nothing, so a pixel in its cell was drawn afterwards and belongs to a picture).
bool holds_only_text(const Screen& screen);

// The PC colour (0-15) nearest to a pixel value's RGB in the screen's current mode.
int pc_colour_of_pixel(const Screen& screen, std::uint8_t value);

View text_view(const Screen& screen, bool utf8);
View hybrid_view(const Screen& screen, bool utf8, int scale = 1);
// The view for any screen placed in a terminal of `columns` x `rows` cells (0 unknown: at the
// top-left, not enlarged): text, text-only graphics as text, other graphics as hybrid, enlarged.
View view_of(const Screen& screen, bool utf8, int columns = 0, int rows = 0);
// True when the screen is shown as a picture (hybrid or image) rather than as text.
bool is_picture(const Screen& screen);

// `text` (ASCII) in lines of at most `width` characters, broken at blanks; a word longer than
// a line is broken where the line ends.
std::vector<std::string> wrapped_at_words(std::string_view text, int width);

}  // namespace pc::term
