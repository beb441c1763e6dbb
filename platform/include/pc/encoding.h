// Small encodings that several files share: hexadecimal digits (the hand-off file's escapes, the
// journal's record bytes, the web page's percent escapes) and UTF-8 (the screen's text as the
// terminal and the screen files take it, the text a window or a browser types).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// The digits as the files are written: upper case.
inline constexpr char hex_digits[] = "0123456789ABCDEF";

// The value of an upper-case hexadecimal digit; -1 for any other character.
constexpr int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of a hexadecimal digit in either letter case; -1 for any other character.
constexpr int hex_value_any_case(char c) {
    return hex_value(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
}

// Appends the UTF-8 bytes of one character.
inline void append_utf8(std::string& out, char32_t ch) {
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

// The length of the UTF-8 sequence that `lead` starts, as its high bits read (1 to 4); 0 for a
// byte that starts none (a continuation byte, or 0xF8 and above).
constexpr std::size_t utf8_sequence_length(unsigned char lead) {
    return lead < 0x80         ? 1
           : (lead >> 5) == 6  ? 2
           : (lead >> 4) == 14 ? 3
           : (lead >> 3) == 30 ? 4
                               : 0;
}

}  // namespace pc
