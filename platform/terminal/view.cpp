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

}  // namespace

Dots picture_dots(const std::vector<std::uint8_t>& pixels, int width, int height, int dot_width,
                  int dot_height) {
    std::vector<std::uint8_t> horizontal(pixels.size()), vertical(pixels.size());
    mark_long_lines(pixels, horizontal, height, width, width, 1);
    mark_long_lines(pixels, vertical, width, height, 1, width);
    auto dot_count = static_cast<std::size_t>(dot_width * dot_height);
    Dots dots{dot_width, dot_height, std::vector<std::uint8_t>(dot_count)};
    std::vector<std::uint8_t> across_rows(dot_count), across_columns(dot_count);
    for (int dy = 0; dy < dot_height; ++dy) {
        auto [y0, y1] = pixel_span(dy, dot_height, height);
        for (int dx = 0; dx < dot_width; ++dx) {
            auto [x0, x1] = pixel_span(dx, dot_width, width);
            auto d = static_cast<std::size_t>(dy * dot_width + dx);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    std::size_t p = pixel_index(width, x, y);
                    if (pixels[p] == 0) continue;
                    if (horizontal[p] != 0) across_rows[d] = 1;
                    if (vertical[p] != 0) across_columns[d] = 1;
                    if (horizontal[p] == 0 && vertical[p] == 0) dots.on[d] = 1;
                }
            }
        }
    }
    thin_runs(across_rows, dot_width, dot_height, 1, dot_width);
    thin_runs(across_columns, dot_height, dot_width, dot_width, 1);
    for (std::size_t d = 0; d < dot_count; ++d)
        dots.on[d] = static_cast<std::uint8_t>(dots.on[d] | across_rows[d] | across_columns[d]);
    return dots;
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
    auto bg = static_cast<std::uint8_t>(graphics ? pc_colour_of_pixel(screen, 0) & 7 : 0);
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

// The most frequent non-zero pixel value of pixels [x0, x1) x [y0, y1), -1 when all are 0.
int main_colour(const std::vector<std::uint8_t>& pixels, int width, int x0, int x1, int y0,
                int y1) {
    std::array<int, 256> counts{};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ++counts[pixels[pixel_index(width, x, y)]];
    int best = -1;
    for (int v = 1; v < 256; ++v)
        if (counts[v] > 0 && (best < 0 || counts[v] > counts[best])) best = v;
    return best;
}

// The braille cells of the picture, each in its main colour; cells of characters drawn as text
// stay blank (their text is placed by `place_text`).
void draw_braille(const Screen& screen, bool utf8, View& view, std::uint8_t bg) {
    const ModeInfo& mi = screen.info();
    const auto& pixels = screen.framebuffer();
    int per = columns_per_cell(screen);
    Dots dots =
        picture_dots(pixels, mi.width_px, mi.height_px, 2 * view.columns(), 4 * view.rows());
    for (int row = 1; row <= view.rows(); ++row) {
        int pc_row = (row - 1) / view.scale + 1;
        auto [y0, y1] = pixel_span(row - 1, view.rows(), mi.height_px);
        for (int col = 1; col <= view.columns(); ++col) {
            ViewCell& cell = view.at(row, col);
            cell = {U' ', 7, bg};
            int base_col = (col - 1) / view.scale + 1;
            if (shows_text(screen, pc_row, (base_col - 1) / per + 1)) continue;
            cell.ch = braille_glyph(cell_dots(dots, 2 * (col - 1), 4 * (row - 1)), utf8);
            auto [x0, x1] = pixel_span(col - 1, view.columns(), mi.width_px);
            int colour = main_colour(pixels, mi.width_px, x0, x1, y0, y1);
            if (colour > 0)
                cell.fg = static_cast<std::uint8_t>(
                    pc_colour_of_pixel(screen, static_cast<std::uint8_t>(colour)));
        }
    }
}

// Characters that draw a horizontal line: enlarged, the cells between two of them continue it.
bool horizontal_line(char32_t ch) {
    return ch == U'-' || ch == U'=' || ch == U'_' || ch == U'─' || ch == U'═';
}

// The text of the 80 x 25 `text` view in the enlarged `view`: each character at the scaled
// place of its cell (its first column, the middle row), so text stays where the picture has it
// (a chart's letters over their points, its dashed limit lines as long as the chart); between
// two line characters the line goes on.
void place_text(const Screen& screen, const View& text, View& view) {
    int per = columns_per_cell(screen);
    int k = view.scale;
    auto is_text = [&](int row, int col) {
        return col <= view_columns && shows_text(screen, row, (col - 1) / per + 1);
    };
    for (int row = 1; row <= view_rows; ++row) {
        int at_row = (row - 1) * k + 1 + (k - 1) / 2;
        for (int col = 1; col <= view_columns; ++col) {
            if (!is_text(row, col)) continue;
            const ViewCell& c = text.at(row, col);
            int at_col = (col - 1) * k + 1;
            view.at(at_row, at_col) = c;
            bool line_on =
                horizontal_line(c.ch) && is_text(row, col + 1) && text.at(row, col + 1).ch == c.ch;
            for (int i = 1; i < k && line_on; ++i) view.at(at_row, at_col + i) = c;
        }
    }
}

}  // namespace

View hybrid_view(const Screen& screen, bool utf8, int scale) {
    View text = text_view(screen, utf8);
    View view(scale);
    draw_braille(screen, utf8, view, text.at(1, 1).bg);
    place_text(screen, text, view);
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
