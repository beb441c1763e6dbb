// Writing a text at a place of the screen, the way every screen of the programs does it.
#pragma once

#include <string_view>

#include "pc/screen.h"

namespace tvx {

// The cursor to (row, col), counted from 1, then `text` written there (code page 437).
inline void print_at(pc::Screen& screen, int row, int col, std::string_view text,
                     pc::LineEnd end = pc::LineEnd::stay) {
    screen.locate(row, col);
    screen.print(text, end);
}

}  // namespace tvx
