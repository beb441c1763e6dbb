/*
 * Converts text between code page 437 and UTF-8, trims it, and turns numbers and strings into
 * their printed or JSON form and back. The parsers and to_cp437 accept the whole input or return
 * nullopt, never a partial result. For JSON, stored text must pass through to_utf8 before
 * json_string, which copies bytes from 0x80 up unchanged.
 */
#include "text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "pc/fonts.h"

namespace tvxdb {

std::string to_utf8(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) {
        const auto byte = static_cast<std::uint8_t>(ch);
        if (byte >= 32 && byte < 127) {
            out += ch;
            continue;
        }
        out += pc::cp437_to_utf8(std::string_view(&ch, 1));
    }
    return out;
}

namespace {

// Decodes one UTF-8 sequence at `at`; returns 0 and leaves `at` when broken.
char32_t next_code_point(std::string_view s, std::size_t& at) {
    // The lead byte's top bits give the number of bytes that follow, 0 to 3; -1 marks a byte that
    // cannot start a sequence. A sequence cut off by the end of the text is refused before any
    // byte past it is read.
    const auto b0 = static_cast<std::uint8_t>(s[at]);
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : -1;
    if (extra < 0 || at + static_cast<std::size_t>(extra) >= s.size()) return 0;
    // The mask keeps the lead byte's payload. For C3 A4, extra is 1 and the mask 0x1F: C3 gives 3,
    // and (3 << 6) | 0x24 is 0xE4.
    char32_t cp = extra == 0 ? b0 : (b0 & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(k)]);
        if ((b >> 6) != 2) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::optional<std::string> to_cp437(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<std::uint8_t>(utf8[at]);
        if (byte >= 32 && byte < 127) {
            out += utf8[at++];
            continue;
        }
        const std::size_t before = at;
        const char32_t cp = next_code_point(utf8, at);
        // The position tells failure, not the result, because 0 is also the code point of a valid
        // NUL byte.
        if (at == before) return std::nullopt;
        const int ch = pc::unicode_to_cp437(cp);
        if (ch < 0 || ch > 255) return std::nullopt;
        out += static_cast<char>(ch);
    }
    return out;
}

// Only spaces go; trim also takes tabs, and works on both ends.
std::string trim_right(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text.substr(0, end));
}

std::string trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    std::size_t end = text.size();
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// to_chars gives the shortest digits that read back as the same float: 0.1f prints as 0.1. Widened
// to double it would print 0.10000000149011612.
std::string float_text(float value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::optional<double> parse_number(std::string_view text) {
    const std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    const char* begin = t.data();
    // from_chars does not accept a leading plus.
    if (*begin == '+') ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, t.data() + t.size(), value);
    // "1.5mm" fails because characters are left over; "inf" and "nan" do parse and are refused by
    // isfinite.
    if (result.ec != std::errc() || result.ptr != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Accepts a minus but no plus; "12.0" and values beyond int are refused.
std::optional<int> parse_whole(std::string_view text) {
    const std::string t = trim(text);
    int value = 0;
    const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size())
        return std::nullopt;
    return value;
}

std::string json_string(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        // With a signed char, bytes from 0x80 up would count as below 0x20 and be escaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace tvxdb
