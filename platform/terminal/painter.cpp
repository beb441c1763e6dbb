#include "painter.h"

#include <algorithm>

namespace pc::term {

std::string_view cursor_reset(CursorStyle style) {
    return style == CursorStyle::linux_console ? "\x1b[?0c" : "\x1b[0 q";
}

namespace {

std::string shape_sequence(CursorShape shape, CursorStyle style) {
    if (style == CursorStyle::linux_console)
        return shape == CursorShape::block ? "\x1b[?6c" : "\x1b[?2c";
    return "\x1b[" + std::to_string(static_cast<int>(shape)) + " q";
}

}  // namespace

void append_utf8(std::string& out, char32_t ch) {
    auto put = [&](std::uint32_t b) { out += static_cast<char>(b); };
    auto u = static_cast<std::uint32_t>(ch);
    if (u < 0x80) {
        put(u);
    } else if (u < 0x800) {
        put(0xC0 | (u >> 6));
        put(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        put(0xE0 | (u >> 12));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
    } else {
        put(0xF0 | (u >> 18));
        put(0x80 | ((u >> 12) & 0x3F));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
    }
}

// A short stretch of unchanged one-byte cells in the current colours (blanks: on the current
// background) is cheaper to write again than to jump over.
bool Painter::bridge(std::string& out, int row, int col) {
    constexpr int longest = 4;
    if (row != row_ || col <= col_ || col - col_ > longest) return false;
    std::string skipped;
    for (int c = col_; c < col; ++c) {
        const ViewCell& cell = shown_.at(row, c);
        // A blank shows only its background.
        bool same = cell.ch == U' ' ? colours_ >= 0 && cell.bg == colours_ % 16
                                    : cell.fg * 16 + cell.bg == colours_;
        if (cell.ch >= 0x80 || !same) return false;
        skipped += static_cast<char>(cell.ch);
    }
    out += skipped;
    col_ = col;
    return true;
}

// EL from column 81 of each row of the view, ED from row 26; nothing where the terminal ends
// with the view (there CUP would stop at its last column or row and erase part of the view).
std::string Painter::erase_beyond_view() const {
    std::string out;
    if (columns_ > view_columns) {
        for (int row = 1; row <= std::min(rows_, view_rows); ++row)
            out +=
                "\x1b[" + std::to_string(row) + ";" + std::to_string(view_columns + 1) + "H\x1b[K";
    }
    if (rows_ > view_rows) out += "\x1b[" + std::to_string(view_rows + 1) + ";1H\x1b[J";
    return out;
}

void Painter::move_to(std::string& out, int row, int col) {
    if (row == row_ && col == col_) return;
    if (bridge(out, row, col)) return;
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    row_ = row;
    col_ = col;
}

std::string Painter::paint(const View& wanted) {
    std::string out;
    if (!valid_) {
        out += clear_ ? "\x1b[0m\x1b[H\x1b[2J" : "\x1b[0m" + erase_beyond_view() + "\x1b[H";
        colours_ = -1;
        row_ = col_ = 1;
        // Nothing the view can hold, so every cell is sent.
        for (ViewCell& c : shown_.cells) c = {U'\0', 255, 255};
        valid_ = true;
    }
    for (int row = 1; row <= view_rows; ++row) {
        for (int col = 1; col <= view_columns; ++col) {
            const ViewCell& want = wanted.at(row, col);
            ViewCell& have = shown_.at(row, col);
            if (want == have) continue;
            move_to(out, row, col);
            int colours = want.fg * 16 + want.bg;
            if (colours != colours_) out += sgr(want.fg, want.bg, level_);
            colours_ = colours;
            append_utf8(out, want.ch);
            have = want;
            // After the last column the cursor waits to wrap; place it anew before the next cell.
            col_ = col == view_columns ? 0 : col + 1;
        }
    }
    paint_cursor(out, wanted);
    return out;
}

void Painter::paint_cursor(std::string& out, const View& wanted) {
    if (wanted.cursor_visible) {
        move_to(out, wanted.cursor_row, wanted.cursor_col);
        if (cursor_shape_ != wanted.cursor_shape)
            out += shape_sequence(wanted.cursor_shape, style_);
        cursor_shape_ = wanted.cursor_shape;
    }
    if (cursor_visible_ != wanted.cursor_visible)
        out += wanted.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = wanted.cursor_visible;
}

}  // namespace pc::term
