// Code page 437 bitmap fonts (8 x 8 and 8 x 14), loaded at run time from the console fonts of
// Debian's console-data package: cp865 with the three code points where 865 differs from 437
// (0x9B, 0x9D, 0xAF) taken from cp850.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct Font {
    int height = 0;                                        // 8 or 14
    std::array<std::array<std::uint8_t, 16>, 256> rows{};  // rows[ch][y], bit 7 = leftmost
};

class Fonts {
  public:
    // Loads both fonts from `dir` (default /usr/share/consolefonts). Throws std::runtime_error
    // with a message naming the missing file and the console-data package.
    static Fonts load(const std::string& dir = "/usr/share/consolefonts");
    const Font& font8() const { return font8_; }
    const Font& font14() const { return font14_; }
    const Font& for_height(int h) const { return h == 8 ? font8_ : font14_; }

  private:
    Font font8_, font14_;
};

// Fonts loaded on first use and kept for the process (graphics modes and print jobs need them;
// a program that stays in text mode never reads the files).
const Fonts& shared_fonts();

// The Unicode form of each code page 437 byte as the screen shows it (1 = ☺, 26 = →, 127 = ⌂;
// 0 and 255 as blank).
char32_t cp437_to_unicode(std::uint8_t ch);
std::string cp437_to_utf8(std::string_view cp437);
// Reverse map; returns -1 for characters without a code page 437 form.
int unicode_to_cp437(char32_t u);

}  // namespace pc
