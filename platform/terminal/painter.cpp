#include "painter.h"

#include <algorithm>

#include "pc/encoding.h"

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

// Erases what lies around the view: the rows above and below it (ED below), and on the view's
// rows what lies left (EL 1) and right (EL) of it; nothing where the terminal ends with the view
// (there CUP would stop at its last column or row and erase part of the view).
std::string Painter::erase_around(const View& view) const {
    std::string out;
    auto cup = [&](int row, int col) {
        out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    };
    for (int row = 1; row < view.top && row <= rows_; ++row) {
        cup(row, 1);
        out += "\x1b[2K";
    }
    int right = view.left + view.columns();
    for (int row = view.top; row < view.top + view.rows() && row <= rows_; ++row) {
        if (view.left > 1) {
            cup(row, view.left - 1);
            out += "\x1b[1K";
        }
        if (right <= columns_) {
            cup(row, right);
            out += "\x1b[K";
        }
    }
    if (view.top + view.rows() <= rows_) {
        cup(view.top + view.rows(), 1);
        out += "\x1b[J";
    }
    return out;
}

void Painter::move_to(std::string& out, int row, int col) {
    if (row == row_ && col == col_) return;
    if (bridge(out, row, col)) return;
    out += "\x1b[" + std::to_string(top_ + row - 1) + ";" + std::to_string(left_ + col - 1) + "H";
    row_ = row;
    col_ = col;
}

// Starts a paint from nothing: the terminal cleared (or, on the first paint, what lies around
// the view erased) and every cell to be sent.
void Painter::start_over(std::string& out, const View& wanted) {
    bool clear = clear_ || (valid_once_ && !shown_.same_place(wanted));
    out += clear ? "\x1b[0m\x1b[H\x1b[2J" : "\x1b[0m" + erase_around(wanted) + "\x1b[H";
    colours_ = -1;
    shown_ = View(wanted.scale);
    shown_.top = top_ = wanted.top;
    shown_.left = left_ = wanted.left;
    // The cursor is at the terminal's first cell, which is the view's only when it starts there.
    row_ = col_ = top_ == 1 && left_ == 1 ? 1 : 0;
    // Nothing the view can hold, so every cell is sent.
    for (ViewCell& c : shown_.cells) c = {U'\0', 255, 255};
    note_.clear();
    note_row_ = 0;
    valid_ = valid_once_ = true;
    clear_ = false;
}

std::string Painter::paint(const View& wanted) {
    std::string out;
    if (!valid_ || !shown_.same_place(wanted)) start_over(out, wanted);
    for (int row = 1; row <= wanted.rows(); ++row) {
        for (int col = 1; col <= wanted.columns(); ++col) {
            const ViewCell& want = wanted.at(row, col);
            ViewCell& have = shown_.at(row, col);
            if (want == have) continue;
            move_to(out, row, col);
            // A blank shows only its background: the foreground sent last can stay.
            bool blank_on_same = want.ch == U' ' && colours_ >= 0 && want.bg == colours_ % 16;
            int colours = want.fg * 16 + want.bg;
            if (colours != colours_ && !blank_on_same) {
                out += sgr(want.fg, want.bg, level_);
                colours_ = colours;
            }
            append_utf8(out, want.ch);
            have = want;
            // After the last column the cursor waits to wrap; place it anew before the next cell.
            col_ = col == wanted.columns() ? 0 : col + 1;
        }
    }
    paint_note(out, wanted);
    paint_cursor(out, wanted);
    return out;
}

// The line outside the view, in the terminal's own colours: written when it changed, the old
// one erased.
void Painter::paint_note(std::string& out, const View& wanted) {
    if (wanted.note == note_ && wanted.note_row == note_row_) return;
    auto erase_line = [&](int row) { out += "\x1b[" + std::to_string(row) + ";1H\x1b[0m\x1b[2K"; };
    if (note_row_ > 0 && note_row_ != wanted.note_row) erase_line(note_row_);
    if (wanted.note_row > 0) {
        erase_line(wanted.note_row);
        out += "\x1b[" + std::to_string(wanted.note_row) + ";" + std::to_string(wanted.left) + "H" +
               wanted.note;
    }
    note_ = wanted.note;
    note_row_ = wanted.note_row;
    colours_ = -1;
    row_ = col_ = 0;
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
