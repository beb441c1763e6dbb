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

BrailleCell braille_cell(const std::vector<std::uint8_t>& pixels, int width, int height, int x0,
                         int y0, int w, int h) {
    std::array<int, 256> counts{};
    BrailleCell cell;
    for (int dot_col = 0; dot_col < 2; ++dot_col) {
        for (int dot_row = 0; dot_row < 4; ++dot_row) {
            for (int y = y0 + dot_row * h / 4; y < y0 + (dot_row + 1) * h / 4 && y < height; ++y) {
                for (int x = x0 + dot_col * w / 2; x < x0 + (dot_col + 1) * w / 2 && x < width;
                     ++x) {
                    std::uint8_t v = pixels[pixel_index(width, x, y)];
                    if (v == 0) continue;
                    cell.dots |= braille_bits[dot_col][dot_row];
                    ++counts[v];
                }
            }
        }
    }
    for (int v = 1; v < 256; ++v) {
        if (counts[v] > 0 && (cell.colour < 0 || counts[v] > counts[cell.colour])) cell.colour = v;
    }
    return cell;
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

View hybrid_view(const Screen& screen, bool utf8) {
    View view = text_view(screen, utf8);
    const ModeInfo& mi = screen.info();
    int per = columns_per_cell(screen);
    std::uint8_t bg = view.at(1, 1).bg;
    int cell_w = mi.width_px / view_columns;
    for (int row = 1; row <= view_rows; ++row) {
        for (int col = 1; col <= view_columns; ++col) {
            if (shows_text(screen, row, (col - 1) / per + 1)) continue;
            BrailleCell b =
                braille_cell(screen.framebuffer(), mi.width_px, mi.height_px, (col - 1) * cell_w,
                             (row - 1) * mi.cell_h, cell_w, mi.cell_h);
            ViewCell& cell = view.at(row, col);
            cell.ch = braille_glyph(b.dots, utf8);
            cell.bg = bg;
            if (b.colour > 0)
                cell.fg = static_cast<std::uint8_t>(
                    pc_colour_of_pixel(screen, static_cast<std::uint8_t>(b.colour)));
        }
    }
    return view;
}

View view_of(const Screen& screen, bool utf8) {
    if (!is_graphics(screen.mode()) || holds_only_text(screen)) return text_view(screen, utf8);
    return hybrid_view(screen, utf8);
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
