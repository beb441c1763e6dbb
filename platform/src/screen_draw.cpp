// The draw-string interpreter: relative moves and lines from the last point referenced, drawn
// through the screen's line primitive (so the viewport clips them).
#include <algorithm>
#include <string_view>

#include "pc/screen.h"

namespace pc {
namespace {

// Reads the draw string one command at a time.
struct DrawReader {
    std::string_view text;
    std::size_t pos = 0;

    void skip_blanks() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == ';' || text[pos] == ','))
            ++pos;
    }
    bool at_end() {
        skip_blanks();
        return pos >= text.size();
    }
    char letter() {
        char c = text[pos++];
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    bool peek_sign() const { return pos < text.size() && (text[pos] == '+' || text[pos] == '-'); }
    bool peek_digit() const { return pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; }
    // An optional signed number (held to the 16-bit range); `fallback` when there is none.
    int number(int fallback) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        int sign = 1;
        if (peek_sign()) sign = text[pos++] == '-' ? -1 : 1;
        if (!peek_digit()) return fallback * sign;
        long value = 0;
        while (peek_digit()) value = std::min(value * 10 + (text[pos++] - '0'), 32767L);
        return static_cast<int>(value) * sign;
    }
};

}  // namespace

void Screen::draw(std::string_view commands) {
    if (!is_graphics(mode_)) return;
    DrawReader in{commands};
    bool blank = false, keep = false;
    while (!in.at_end()) {
        const char c = in.letter();
        int dx = 0, dy = 0;
        switch (c) {
            case 'B':
                blank = true;
                continue;
            case 'N':
                keep = true;
                continue;
            case 'C':
                draw_colour_ = pixel_value(in.number(draw_colour_));
                continue;
            case 'U':
                dy = -in.number(1);
                break;
            case 'D':
                dy = in.number(1);
                break;
            case 'L':
                dx = -in.number(1);
                break;
            case 'R':
                dx = in.number(1);
                break;
            case 'E':
                dx = in.number(1), dy = -dx;
                break;
            case 'F':
                dx = in.number(1), dy = dx;
                break;
            case 'G':
                dy = in.number(1), dx = -dy;
                break;
            case 'H':
                dx = -in.number(1), dy = dx;
                break;
            case 'M': {
                in.skip_blanks();
                const bool relative = in.peek_sign();
                const int mx = in.number(0);
                in.skip_blanks();
                const int my = in.number(0);
                // Absolute moves are pixels from the viewport's corner, like the other statements.
                dx = relative ? mx : vx1_ + mx - last_x_;
                dy = relative ? my : vy1_ + my - last_y_;
                break;
            }
            default:
                in.number(0);  // unsupported commands (S, A, P, X) are skipped with their number
                blank = keep = false;
                continue;
        }
        const int nx = std::clamp(last_x_ + dx, -32768, 32767);
        const int ny = std::clamp(last_y_ + dy, -32768, 32767);
        if (!blank) line_px(last_x_, last_y_, nx, ny, draw_colour_, 0xFFFF);
        if (!keep) {
            last_x_ = nx;
            last_y_ = ny;
        }
        blank = keep = false;
    }
    ++generation_;
}

}  // namespace pc
