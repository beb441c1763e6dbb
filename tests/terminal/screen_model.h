// What a terminal shows after the bytes fed to it, for tests: enough of the subset the backend
// sends (CUP, ED, EL, SGR colours; modes ignored) and of what a terminal's own echo writes
// (characters, CR, LF).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace pc::term {

// Bytes go from feed through step one at a time: printable characters reach put, and a finished
// CSI sequence reaches control. The parser's state lives in members, so a sequence or UTF-8
// character may be split between two calls of feed. Rows and columns count from 1 throughout.
class ScreenModel {
  public:
    // A cell: its character and the SGR colours it was written in (-1 the terminal's default;
    // 0-255 from 38;5 / 48;5, and 30-37, 90-97, 40-47, 100-107 as ANSI colour numbers).
    struct Cell {
        char32_t ch = U' ';
        int fg = -1, bg = -1;
    };

    // The view is centred with whole-number division: 100 x 30 cells give top_ = 5 / 2 + 1 = 3 and
    // left_ = 20 / 2 + 1 = 11.
    ScreenModel(int columns, int rows)
        : columns_(columns),
          rows_(rows),
          cells_(static_cast<std::size_t>(columns * rows)),
          top_((rows - 25) / 2 + 1),
          left_((columns - 80) / 2 + 1) {}

    void feed(std::string_view bytes) {
        for (char c : bytes) step(static_cast<unsigned char>(c));
    }
    // The non-blank cells outside the PC's 80 x 25 text cells (centred), as "row,col=char" items.
    std::string outside_the_view() const {
        // A character from 0x80 up is listed as '@', since the result holds one byte for each.
        std::string out;
        for (int r = 1; r <= rows_; ++r)
            for (int c = 1; c <= columns_; ++c)
                if ((r < top_ || r >= top_ + 25 || c < left_ || c >= left_ + 80) &&
                    at(r, c) != U' ')
                    out += std::to_string(r) + "," + std::to_string(c) + "=" +
                           static_cast<char>(at(r, c) < 0x80 ? at(r, c) : '@') + " ";
        return out;
    }
    char32_t at(int row, int col) const { return cells_[index(row, col)].ch; }
    // The character at the PC's text row and column.
    char32_t pc_at(int row, int col) const { return at(top_ + row - 1, left_ + col - 1); }
    const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }

  private:
    enum class State { ground, escape, csi, string, string_escape };
    int columns_, rows_;
    std::vector<Cell> cells_;
    int top_, left_;  // where the PC's text cells start
    int row_ = 1, col_ = 1;
    int fg_ = -1, bg_ = -1;
    // Set once the last column is written; the cursor stays there until the next character wraps.
    bool wrap_pending_ = false;
    State state_ = State::ground;
    std::string params_;
    char32_t utf8_ = 0;
    int utf8_left_ = 0;

    // Turns a position into an offset without a range check; at 100 columns, row 2, column 1 is
    // cell 100.
    std::size_t index(int row, int col) const {
        return static_cast<std::size_t>((row - 1) * columns_ + (col - 1));
    }
    void line_feed() {
        if (row_ < rows_) {
            ++row_;
            return;
        }
        // On the last row the screen scrolls: the top row goes, resize adds a blank one at the
        // bottom, and the cursor stays put.
        cells_.erase(cells_.begin(), cells_.begin() + columns_);
        cells_.resize(static_cast<std::size_t>(columns_ * rows_));
    }
    void put(char32_t ch) {
        // Wrapping waits for the next character, so filling the bottom right cell does not scroll
        // by itself.
        if (wrap_pending_) {
            col_ = 1;
            line_feed();
            wrap_pending_ = false;
        }
        cells_[index(row_, col_)] = {ch, fg_, bg_};
        if (col_ < columns_)
            ++col_;
        else
            wrap_pending_ = true;
    }
    // Clears in reading order with both ends included, so a range may run over several rows.
    // Cleared cells take the current background.
    void erase(int from_row, int from_col, int to_row, int to_col) {
        for (std::size_t i = index(from_row, from_col); i <= index(to_row, to_col); ++i)
            cells_[i] = {U' ', bg_, bg_};
    }
    // A missing number reads as 0 and the result is never empty: "" gives {0}, "5;" gives {5, 0}.
    // Callers can therefore use p[0] unchecked.
    std::vector<int> params() const {
        std::vector<int> out;
        std::size_t start = 0;
        for (;;) {
            out.push_back(std::atoi(params_.c_str() + start));
            start = params_.find(';', start);
            if (start == std::string::npos) return out;
            ++start;
        }
    }
    void colours() {
        std::vector<int> p = params();
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i] == 0) fg_ = bg_ = -1;
            // The index skips the colour number, which would otherwise be read as a code of its
            // own: in 38;5;44 the 44 would also set the background.
            if ((p[i] == 38 || p[i] == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                (p[i] == 38 ? fg_ : bg_) = p[i + 2];
                i += 2;
                continue;
            }
            if (p[i] >= 30 && p[i] <= 37) fg_ = p[i] - 30;
            // Bright colours follow the eight plain ones, so 97 becomes 15.
            if (p[i] >= 90 && p[i] <= 97) fg_ = p[i] - 90 + 8;
            if (p[i] >= 40 && p[i] <= 47) bg_ = p[i] - 40;
            if (p[i] >= 100 && p[i] <= 107) bg_ = p[i] - 100 + 8;
        }
    }
    void control(char final) {
        wrap_pending_ = false;
        if (!params_.empty() && params_[0] == '?') return;  // private modes
        std::vector<int> p = params();
        if (final == 'H' || final == 'f') {
            // An absent or zero coordinate is clamped to 1, so a bare CUP goes to the top left;
            // one too large stops at the edge.
            row_ = std::clamp(p[0], 1, rows_);
            col_ = std::clamp(p.size() > 1 ? p[1] : 1, 1, columns_);
        } else if (final == 'J') {
            if (p[0] == 2) erase(1, 1, rows_, columns_);
            if (p[0] == 0) erase(row_, col_, rows_, columns_);
        } else if (final == 'K') {
            if (p[0] == 0) erase(row_, col_, row_, columns_);
            if (p[0] == 1) erase(row_, 1, row_, col_);
            if (p[0] == 2) erase(row_, 1, row_, columns_);
        } else if (final == 'm') {
            colours();
        }
    }
    void step(unsigned char b) {
        switch (state_) {
            case State::escape:
                if (b == '[') {
                    state_ = State::csi;
                    params_.clear();
                } else if (b == 'P' || b == '_' || b == ']' || b == '^') {
                    state_ = State::string;
                } else {
                    state_ = State::ground;
                }
                return;
            case State::csi:
                // A byte from 0x40 to 0x7E ends the sequence; anything before it is collected in
                // params_, including '?' and spaces.
                if (b >= 0x40 && b <= 0x7E) {
                    control(static_cast<char>(b));
                    state_ = State::ground;
                } else {
                    params_ += static_cast<char>(b);
                }
                return;
            case State::string:
                // The contents of a string, such as image data, are dropped and leave no cells.
                // BEL or ESC with a backslash ends it.
                if (b == 0x1B) state_ = State::string_escape;
                if (b == 0x07) state_ = State::ground;
                return;
            case State::string_escape:
                state_ = b == '\\' ? State::ground : State::string;
                return;
            case State::ground:
                break;
        }
        if (b == 0x1B) {
            state_ = State::escape;
        } else if (b == '\r') {
            col_ = 1;
            wrap_pending_ = false;
        } else if (b == '\n') {
            // A line feed keeps the column; only a carriage return goes back to column 1.
            line_feed();
            wrap_pending_ = false;
        } else if (b >= 0x80 && b < 0xC0 && utf8_left_ > 0) {
            // Each continuation byte adds six bits, and the character is put when none are left.
            // E2 A3 80 runs 0x2, 0xA3, 0x28C0.
            utf8_ = (utf8_ << 6) | (b & 0x3Fu);
            if (--utf8_left_ == 0) put(utf8_);
        } else if (b >= 0xC0) {
            utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            // The mask keeps the lead byte's payload bits: five, four or three for one, two or
            // three bytes to follow.
            utf8_ = b & (0x3Fu >> utf8_left_);
        } else if (b >= 0x20 && b < 0x7F) {
            put(b);
        }
    }
};

}  // namespace pc::term
