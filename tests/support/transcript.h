// Reading the headless transcript a program wrote: its screens, and rows and cells of a screen.
// A screen is the text from its "--- screen" line to its "--- end" line; its row r (1-25) is
// line r after the header, one UTF-8 character per cell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace support {

// The screens of a transcript, each with its header line.
std::vector<std::string> screens_of(const std::string& transcript);
// Screen n, counted from 1 (a negative n counts from the end: -1 is the last); "" when there is
// no such screen.
std::string screen_of(const std::string& transcript, int n);

// Row `row` of a screen as written (UTF-8); "" past the screen.
std::string row_text(const std::string& screen, int row);
// Row `row` of a screen, one code point per cell.
std::u32string row_of(const std::string& screen, int row);
// `length` cells of a row from column `col` (from 1), as code points; shorter at the row's end.
std::u32string cells(const std::string& screen, int row, int col, std::size_t length);
// The same cells as ASCII, '?' for any other character.
std::string ascii_cells(const std::string& screen, int row, int col, std::size_t length);

// The colour pair of a cell as the transcript shows it: two hex digits, foreground then
// background ("A0": 10 on 0); "" past the screen.
std::string colour_of(const std::string& screen, int row, int col);

// UTF-8 text decoded into code points (ASCII text: one per character).
std::u32string wide(const std::string& utf8);

// The image file a graphics screen names on its "--- image" line; "" for a text screen.
std::string image_of(const std::string& screen);

}  // namespace support
