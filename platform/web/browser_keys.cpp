#include "browser_keys.h"

#include <charconv>

#include "pc/fonts.h"
#include "pc/keys.h"

namespace pc::web {
namespace {

struct KeyRow {
    std::string_view name;  // KeyboardEvent.key
    int scan;               // extended key's code, or 0 for `ch`
    char ch;
};

// One row per key; the keypad's keys arrive under these names while Num Lock is off, and as
// digits while it is on.
constexpr KeyRow key_table[] = {
    {"F1", key::f1, 0},       {"F2", key::f2, 0},          {"F3", key::f3, 0},
    {"F4", key::f4, 0},       {"F5", key::f5, 0},          {"F6", key::f6, 0},
    {"F7", key::f7, 0},       {"F8", key::f8, 0},          {"F9", key::f9, 0},
    {"F10", key::f10, 0},     {"Home", key::home, 0},      {"ArrowUp", key::up, 0},
    {"PageUp", key::pgup, 0}, {"ArrowLeft", key::left, 0}, {"ArrowRight", key::right, 0},
    {"End", key::end, 0},     {"ArrowDown", key::down, 0}, {"PageDown", key::pgdn, 0},
    {"Insert", key::ins, 0},  {"Delete", key::del, 0},     {"Enter", 0, key::enter},
    {"Escape", 0, key::esc},  {"Tab", 0, key::tab},        {"Backspace", 0, key::backspace},
};

// The one character of `s`, or nullopt when `s` is not exactly one UTF-8 character.
std::optional<char32_t> single_character(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto b = static_cast<unsigned char>(s[0]);
    const std::size_t len = b < 0x80         ? 1
                            : (b >> 5) == 6  ? 2
                            : (b >> 4) == 14 ? 3
                            : (b >> 3) == 30 ? 4
                                             : 0;
    if (len == 0 || s.size() != len) return std::nullopt;
    char32_t u = len == 1 ? b : b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        u = (u << 6) | (c & 0x3F);
    }
    return u;
}

char32_t letter_case(char32_t u, bool shift) {
    if (u >= 'a' && u <= 'z' && shift) return u - 'a' + 'A';
    if (u >= 'A' && u <= 'Z' && !shift) return u - 'A' + 'a';
    return u;
}

}  // namespace

std::optional<BrowserKey> parse_key_message(std::string_view message) {
    if (message.size() < 4 || message[0] != 'K') return std::nullopt;
    const std::size_t blank = message.find(' ');
    if (blank == std::string_view::npos || blank == 1 || blank + 1 == message.size())
        return std::nullopt;
    BrowserKey k;
    const auto [end, ec] = std::from_chars(message.data() + 1, message.data() + blank, k.modifiers);
    if (ec != std::errc() || end != message.data() + blank || k.modifiers > 31) return std::nullopt;
    k.key = std::string(message.substr(blank + 1));
    if (k.key.size() > 32) return std::nullopt;
    return k;
}

std::string pc_key(const BrowserKey& k) {
    const bool shift = (k.modifiers & mod::shift) != 0;
    const bool alt_graph = (k.modifiers & mod::alt_graph) != 0;
    // AltGr arrives as Ctrl and Alt on some desktops; the character it types is what counts.
    const bool ctrl = (k.modifiers & mod::ctrl) != 0 && !alt_graph;
    const bool alt = (k.modifiers & mod::alt) != 0 && !alt_graph;
    if ((k.modifiers & mod::meta) != 0 || alt) return {};
    if (ctrl && k.key == "ArrowLeft") return extended(key::ctrl_left);
    if (ctrl && k.key == "ArrowRight") return extended(key::ctrl_right);
    for (const KeyRow& row : key_table) {
        if (row.name != k.key) continue;
        return row.scan != 0 ? extended(row.scan) : std::string(1, row.ch);
    }
    const auto u = single_character(k.key);
    if (!u) return {};
    // Ctrl with a letter types the control code, as on the PC (Ctrl-A is 1 ... Ctrl-Z is 26).
    if (ctrl) {
        const char32_t l = letter_case(*u, false);
        if (l >= 'a' && l <= 'z') return std::string(1, static_cast<char>(l - 'a' + 1));
        return {};
    }
    const char32_t c = letter_case(*u, shift);
    if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    const int byte = unicode_to_cp437(c);
    if (byte < 0x20 || byte == 0x7F) return {};
    return std::string(1, static_cast<char>(byte));
}

}  // namespace pc::web
