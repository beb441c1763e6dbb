#include "view.h"

#include <algorithm>
#include <array>

#include "pc/fonts.h"
#include "pc/screen.h"

namespace pc::term {
namespace {

// Braille dot bits by dot column (0, 1) and dot row (0-3).
constexpr std::array<std::array<int, 4>, 2> braille_bits = {
    {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};

CursorShape shape_of(std::pair<int, int> lines) {
    auto [start, end] = lines;
    bool block = start > end || end - start >= 3;
    return block ? CursorShape::block : CursorShape::underline;
}

// Terminal columns per PC text column: 2 for the 40-column grids.
int columns_per_cell(const Screen& screen) {
    return screen.info().columns == 40 ? 2 : 1;
}

ViewCell text_cell(const Screen& screen, int row, int pc_col, bool utf8) {
    Cell c = screen.cell(row, pc_col);
    return {glyph(c.ch, utf8), static_cast<std::uint8_t>(c.fg & 15),
            static_cast<std::uint8_t>(c.bg & 7)};
}

// Graphics text: its colour is a pixel value of the mode.
ViewCell graphics_text_cell(const Screen& screen, int row, int pc_col, bool utf8, std::uint8_t bg) {
    Cell c = screen.cell(row, pc_col);
    auto fg = static_cast<std::uint8_t>(pc_colour_of_pixel(screen, c.fg));
    return {glyph(c.ch, utf8), fg, bg};
}

// Characters whose glyph draws no pixel.
bool blank(std::uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 255;
}

// A cell of a graphics screen that shows its character: text was drawn there, and it is not a
// blank that pixels were drawn over afterwards (those pixels are part of the picture).
bool shows_text(const Screen& screen, int row, int pc_col) {
    return screen.text_drawn(row, pc_col) && !blank(screen.cell(row, pc_col).ch);
}

int distance(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

char32_t ascii_stand_in(std::uint8_t ch) {
    if (ch == 0 || ch == 255) return U' ';
    if (ch >= 32 && ch < 127) return ch;
    if (ch == 179 || ch == 186) return U'|';
    if (ch == 196 || ch == 205) return U'-';
    if (ch >= 180 && ch <= 218) return U'+';
    if ((ch >= 176 && ch <= 178) || (ch >= 219 && ch <= 223) || ch == 254) return U'#';
    return U'?';
}

char32_t glyph(std::uint8_t ch, bool utf8) {
    if (!utf8) return ascii_stand_in(ch);
    if (ch == 0 || ch == 255) return U' ';
    return cp437_to_unicode(ch);
}

namespace {

// Marks the pixels of `on` that lie on straight lines at least `long_line` long: along `count`
// lines of `length` pixels each, pixel i of line n at index n * across + i * along.
void mark_long_lines(const std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>& marks,
                     int count, int length, int across, int along) {
    for (int n = 0; n < count; ++n) {
        auto index = [&](int i) { return static_cast<std::size_t>(n * across + i * along); };
        int i = 0;
        while (i < length) {
            if (pixels[index(i)] == 0) {
                ++i;
                continue;
            }
            int first = i, last = i;
            for (int j = i + 1; j < length && j <= last + 2; ++j)
                if (pixels[index(j)] != 0) last = j;
            if (last - first + 1 >= long_line)
                for (int j = first; j <= last; ++j)
                    if (pixels[index(j)] != 0) marks[index(j)] = 1;
            i = last + 1;
        }
    }
}

// The pixels [first, end) that dot `d` of `dots` stands for among `pixels`: at least one.
std::pair<int, int> pixel_span(int d, int dots, int pixels) {
    int first = d * pixels / dots;
    return {first, std::max(first + 1, (d + 1) * pixels / dots)};
}

// Keeps every second dot of each run of neighbouring grid dots: runs along `count` lines of
// `length` dots, dot i of line n at n * across + i * along.
void thin_runs(std::vector<std::uint8_t>& grid, int count, int length, int across, int along) {
    for (int n = 0; n < count; ++n) {
        int run = 0;
        for (int i = 0; i < length; ++i) {
            auto& dot = grid[static_cast<std::size_t>(n * across + i * along)];
            run = dot != 0 ? run + 1 : 0;
            if (run % 2 == 0) dot = 0;
        }
    }
}

// The pixels [first, end) of braille cell `c` (from 0) along an axis of `dots` dots, `per_cell`
// of them a cell: the pixels of its dots.
std::pair<int, int> cell_span(int c, int per_cell, int dots, int pixels) {
    return {pixel_span(c * per_cell, dots, pixels).first,
            pixel_span(c * per_cell + per_cell - 1, dots, pixels).second};
}

using Counts = std::array<int, 16>;

// The colour counted most often; ties go to `preferred`, else to the lower colour.
std::uint8_t most_frequent(const Counts& counts, int preferred = -1) {
    int best = 0;
    for (int c = 1; c < 16; ++c)
        if (counts[c] > counts[best]) best = c;
    if (preferred >= 0 && counts[preferred] == counts[best]) best = preferred;
    return static_cast<std::uint8_t>(best);
}

// The dots of a picture, as `picture_dots` and `braille_cells` describe them: a pixel counts for
// a dot when it differs from the ground of the dot's cell (`ground` one value per cell of 2 x 4
// dots, row by row; empty: 0 everywhere). `colours`, when given, receives each cell's dot colour:
// the most frequent among its figure pixels, or among all its differing pixels when it has none.
Dots reduce(const std::vector<std::uint8_t>& pixels, int width, int height, int dot_width,
            int dot_height, const std::vector<std::uint8_t>& ground,
            std::vector<std::uint8_t>* colours) {
    const int cell_columns = (dot_width + 1) / 2, cell_rows = (dot_height + 3) / 4;
    auto ground_of = [&](int dx, int dy) {
        return ground.empty() ? std::uint8_t{0}
                              : ground[static_cast<std::size_t>(dy / 4 * cell_columns + dx / 2)];
    };
    std::vector<std::uint8_t> differs(pixels.size());
    for (int dy = 0; dy < dot_height; ++dy) {
        auto [y0, y1] = pixel_span(dy, dot_height, height);
        for (int dx = 0; dx < dot_width; ++dx) {
            auto [x0, x1] = pixel_span(dx, dot_width, width);
            const std::uint8_t g = ground_of(dx, dy);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    std::size_t p = pixel_index(width, x, y);
                    if (pixels[p] != g) differs[p] = 1;
                }
        }
    }
    std::vector<std::uint8_t> horizontal(pixels.size()), vertical(pixels.size());
    mark_long_lines(differs, horizontal, height, width, width, 1);
    mark_long_lines(differs, vertical, width, height, 1, width);

    auto dot_count = static_cast<std::size_t>(dot_width * dot_height);
    Dots dots{dot_width, dot_height, std::vector<std::uint8_t>(dot_count)};
    std::vector<std::uint8_t> across_rows(dot_count), across_columns(dot_count);
    if (colours != nullptr) colours->assign(static_cast<std::size_t>(cell_columns * cell_rows), 0);
    for (int cy = 0; cy < cell_rows; ++cy) {
        for (int cx = 0; cx < cell_columns; ++cx) {
            Counts figure{}, all{};
            for (int dy = 4 * cy; dy < std::min(4 * cy + 4, dot_height); ++dy) {
                auto [y0, y1] = pixel_span(dy, dot_height, height);
                for (int dx = 2 * cx; dx < std::min(2 * cx + 2, dot_width); ++dx) {
                    auto [x0, x1] = pixel_span(dx, dot_width, width);
                    const std::uint8_t g = ground_of(dx, dy);
                    auto d = static_cast<std::size_t>(dy * dot_width + dx);
                    for (int y = y0; y < y1; ++y) {
                        for (int x = x0; x < x1; ++x) {
                            std::size_t p = pixel_index(width, x, y);
                            if (pixels[p] == g) continue;
                            ++all[pixels[p] & 15];
                            if (horizontal[p] != 0) across_rows[d] = 1;
                            if (vertical[p] != 0) across_columns[d] = 1;
                            if (horizontal[p] == 0 && vertical[p] == 0) {
                                dots.on[d] = 1;
                                ++figure[pixels[p] & 15];
                            }
                        }
                    }
                }
            }
            bool has_figure =
                std::any_of(figure.begin(), figure.end(), [](int n) { return n > 0; });
            if (colours != nullptr)
                (*colours)[static_cast<std::size_t>(cy * cell_columns + cx)] =
                    most_frequent(has_figure ? figure : all);
        }
    }
    thin_runs(across_rows, dot_width, dot_height, 1, dot_width);
    thin_runs(across_columns, dot_height, dot_width, dot_width, 1);
    for (std::size_t d = 0; d < dot_count; ++d)
        dots.on[d] = static_cast<std::uint8_t>(dots.on[d] | across_rows[d] | across_columns[d]);
    return dots;
}

}  // namespace

Dots picture_dots(const std::vector<std::uint8_t>& pixels, int width, int height, int dot_width,
                  int dot_height) {
    return reduce(pixels, width, height, dot_width, dot_height, {}, nullptr);
}

std::vector<BrailleCell> braille_cells(const std::vector<std::uint8_t>& colours, int width,
                                       int height, int columns, int rows, std::uint8_t background) {
    const int dot_width = 2 * columns, dot_height = 4 * rows;
    std::vector<std::uint8_t> ground(static_cast<std::size_t>(columns * rows));
    for (int row = 0; row < rows; ++row) {
        auto [y0, y1] = cell_span(row, 4, dot_height, height);
        for (int col = 0; col < columns; ++col) {
            auto [x0, x1] = cell_span(col, 2, dot_width, width);
            Counts counts{};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) ++counts[colours[pixel_index(width, x, y)] & 15];
            ground[static_cast<std::size_t>(row * columns + col)] =
                most_frequent(counts, background & 15);
        }
    }
    std::vector<std::uint8_t> dot_colours;
    Dots dots = reduce(colours, width, height, dot_width, dot_height, ground, &dot_colours);
    std::vector<BrailleCell> cells(ground.size());
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            auto i = static_cast<std::size_t>(row * columns + col);
            int bits = cell_dots(dots, 2 * col, 4 * row);
            cells[i] = {bits, bits != 0 ? dot_colours[i] : std::uint8_t{7}, ground[i]};
        }
    }
    return cells;
}

void dim_grid(std::vector<BrailleCell>& cells, const std::vector<std::uint8_t>& colours, int width,
              int height, int columns, int rows, std::uint8_t background) {
    std::vector<std::uint8_t> lit(colours.size()), grid(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) lit[i] = colours[i] != background;
    mark_long_lines(lit, grid, height, width, width, 1);
    mark_long_lines(lit, grid, width, height, 1, width);
    for (int row = 0; row < rows; ++row) {
        auto [y0, y1] = cell_span(row, 4, 4 * rows, height);
        for (int col = 0; col < columns; ++col) {
            auto [x0, x1] = cell_span(col, 2, 2 * columns, width);
            bool figure = false;
            for (int y = y0; y < y1 && !figure; ++y)
                for (int x = x0; x < x1 && !figure; ++x) {
                    std::size_t p = pixel_index(width, x, y);
                    figure = lit[p] != 0 && grid[p] == 0;
                }
            if (figure) continue;
            BrailleCell& cell = cells[static_cast<std::size_t>(row * columns + col)];
            if (cell.bg != background) cell.bg = grid_colour;
            if (cell.dots != 0 && cell.fg != background) cell.fg = grid_colour;
        }
    }
}

int cell_dots(const Dots& dots, int x0, int y0) {
    int bits = 0;
    for (int dot_col = 0; dot_col < 2; ++dot_col)
        for (int dot_row = 0; dot_row < 4; ++dot_row)
            if (x0 + dot_col < dots.width && y0 + dot_row < dots.height &&
                dots.at(x0 + dot_col, y0 + dot_row))
                bits |= braille_bits[dot_col][dot_row];
    return bits;
}

char32_t braille_glyph(int dots, bool utf8) {
    if (dots == 0) return U' ';
    return utf8 ? static_cast<char32_t>(0x2800 + dots) : U'*';
}

bool holds_only_text(const Screen& screen) {
    const ModeInfo& mi = screen.info();
    const auto& pixels = screen.framebuffer();
    for (int y = 0; y < mi.height_px; ++y) {
        int row = y / mi.cell_h + 1;
        for (int x = 0; x < mi.width_px; ++x) {
            if (pixels[pixel_index(mi.width_px, x, y)] == 0) continue;
            int col = x / mi.cell_w + 1;
            if (row > mi.rows || col > mi.columns || !shows_text(screen, row, col)) return false;
        }
    }
    return true;
}

int pc_colour_of_pixel(const Screen& screen, std::uint8_t value) {
    Rgb rgb = screen.pixel_rgb(value);
    const auto& colours = pc_colours();
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (distance(colours[i], rgb) < distance(colours[best], rgb)) best = i;
    }
    return best;
}

View text_view(const Screen& screen, bool utf8) {
    View view;
    int per = columns_per_cell(screen);
    bool graphics = is_graphics(screen.mode());
    auto bg = static_cast<std::uint8_t>(graphics ? pc_colour_of_pixel(screen, 0) : 0);
    for (int row = 1; row <= view_rows; ++row) {
        for (int col = 1; col <= view_columns; ++col) {
            int pc_col = (col - 1) / per + 1;
            ViewCell& cell = view.at(row, col);
            if (graphics) {
                cell = {U' ', 7, bg};
                if (screen.text_drawn(row, pc_col))
                    cell = graphics_text_cell(screen, row, pc_col, utf8, bg);
            } else {
                cell = text_cell(screen, row, pc_col, utf8);
            }
            if ((col - 1) % per != 0) cell.ch = U' ';
        }
    }
    view.cursor_visible = !graphics && screen.cursor_visible();
    view.cursor_row = std::clamp(screen.row(), 1, view_rows);
    view.cursor_col = std::clamp((screen.col() - 1) * per + 1, 1, view_columns);
    view.cursor_shape = shape_of(screen.cursor_shape());
    return view;
}

Placement placement_in(int columns, int rows, bool enlarge) {
    if (columns <= 0 || rows <= 0) return {};
    int scale = enlarge ? std::max(1, std::min(columns / view_columns, rows / view_rows)) : 1;
    return {scale, std::max(1, (rows - view_rows * scale) / 2 + 1),
            std::max(1, (columns - view_columns * scale) / 2 + 1)};
}

int note_row_for(const View& view, int rows) {
    if (view.top + view.rows() <= rows) return view.top + view.rows();
    return view.top > 1 ? view.top - 1 : 0;
}

namespace {

bool two_colour(Mode mode) {
    return mode == Mode::cga640 || mode == Mode::herc720;
}

// The picture in braille cells: each cell in the ground colour of its pixels, its dots in their
// own colour; on two-colour screens the grid's dots dimmer than the figure's. Cells of
// characters drawn as text stay blank on `text_bg` (their text is placed by `place_text`).
void draw_picture(const Screen& screen, bool utf8, View& view, std::uint8_t text_bg) {
    const ModeInfo& mi = screen.info();
    const auto& pixels = screen.framebuffer();
    std::array<std::uint8_t, 256> pc_colour{};
    for (int v = 0; v < 256; ++v)
        pc_colour[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(pc_colour_of_pixel(screen, static_cast<std::uint8_t>(v)));
    std::vector<std::uint8_t> colours(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) colours[i] = pc_colour[pixels[i]];
    const std::uint8_t background = pc_colour[0];
    std::vector<BrailleCell> cells =
        braille_cells(colours, mi.width_px, mi.height_px, view.columns(), view.rows(), background);
    if (two_colour(screen.mode()))
        dim_grid(cells, colours, mi.width_px, mi.height_px, view.columns(), view.rows(),
                 background);
    int per = columns_per_cell(screen);
    for (int row = 1; row <= view.rows(); ++row) {
        int pc_row = (row - 1) / view.scale + 1;
        for (int col = 1; col <= view.columns(); ++col) {
            ViewCell& cell = view.at(row, col);
            int pc_col = ((col - 1) / view.scale) / per + 1;
            if (shows_text(screen, pc_row, pc_col)) {
                cell = {U' ', 7, text_bg};
                continue;
            }
            const BrailleCell& b =
                cells[static_cast<std::size_t>((row - 1) * view.columns() + (col - 1))];
            cell = {braille_glyph(b.dots, utf8), b.fg, b.bg};
        }
    }
}

// Characters that draw a horizontal line: enlarged, the cells between two of them continue it.
bool horizontal_line(char32_t ch) {
    return ch == U'-' || ch == U'=' || ch == U'_' || ch == U'─' || ch == U'═';
}

// The text of a graphics screen in the view, which has `across` terminal columns and `down`
// rows for each of the screen's text cells, at the middle row of its cells. A word (what one
// print wrote, up to a blank) starts at the scaled cell of its first character and keeps its
// letters together; characters placed one by one (a chart's letters over its points) keep their
// own scaled cells. A word of line characters (a dashed limit line) keeps each of them at its
// scaled cell, and between two of them the line goes on.
void place_text(const Screen& screen, bool utf8, View& view, std::uint8_t bg) {
    const ModeInfo& mi = screen.info();
    const int across = view.scale * columns_per_cell(screen), down = view.scale;
    for (int row = 1; row <= std::min(mi.rows, view_rows); ++row) {
        const int at_row = (row - 1) * down + 1 + (down - 1) / 2;
        int col = 1;
        while (col <= mi.columns) {
            if (!shows_text(screen, row, col)) {
                ++col;
                continue;
            }
            int end = col;  // the word's last column
            while (end < mi.columns && shows_text(screen, row, end + 1) &&
                   screen.text_joined(row, end + 1))
                ++end;
            bool line = true;
            for (int c = col; c <= end && line; ++c)
                line = horizontal_line(glyph(screen.cell(row, c).ch, utf8));
            for (int c = col; c <= end; ++c) {
                ViewCell text = graphics_text_cell(screen, row, c, utf8, bg);
                int at_col = line ? (c - 1) * across + 1 : (col - 1) * across + 1 + (c - col);
                view.at(at_row, at_col) = text;
                bool line_on = line && shows_text(screen, row, c + 1) &&
                               screen.cell(row, c + 1).ch == screen.cell(row, c).ch;
                for (int i = 1; i < across && line_on; ++i) view.at(at_row, at_col + i) = text;
            }
            col = end + 1;
        }
    }
}

}  // namespace

View hybrid_view(const Screen& screen, bool utf8, int scale) {
    View text = text_view(screen, utf8);
    View view(scale);
    const std::uint8_t text_bg = text.at(1, 1).bg;
    draw_picture(screen, utf8, view, text_bg);
    place_text(screen, utf8, view, text_bg);
    view.cursor_visible = text.cursor_visible;
    return view;
}

bool is_picture(const Screen& screen) {
    return is_graphics(screen.mode()) && !holds_only_text(screen);
}

View view_of(const Screen& screen, bool utf8, int columns, int rows) {
    bool picture = is_picture(screen);
    Placement at = placement_in(columns, rows, picture);
    View view = picture ? hybrid_view(screen, utf8, at.scale) : text_view(screen, utf8);
    view.top = at.top;
    view.left = at.left;
    return view;
}

std::vector<std::string> wrapped_at_words(std::string_view text, int width) {
    std::vector<std::string> lines;
    if (width < 1) return lines;
    const auto w = static_cast<std::size_t>(width);
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(at, end - at);
        at = end;
        if (!line.empty() && line.size() + 1 + word.size() > w) {
            lines.push_back(line);
            line.clear();
        }
        for (; word.size() > w; word.remove_prefix(w)) {
            if (!line.empty()) lines.push_back(line);
            lines.emplace_back(word.substr(0, w));
            line.clear();
        }
        if (word.empty()) continue;
        line += (line.empty() ? "" : " ") + std::string(word);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace pc::term
