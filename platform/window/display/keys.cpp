/*
 * Turns SDL key presses and typed text into the byte strings of the PC's keyboard. The two routes
 * complement each other: one answers from the key code and modifiers and gives an empty string for
 * keys whose character arrives as text; the other decodes that text, undoes Caps Lock and maps
 * each character to one byte. Neither keeps state between calls.
 */
#include "keys.h"

#include "pc/encoding.h"
#include "pc/fonts.h"
#include "pc/keyboard.h"

namespace pc::window {
namespace {

// pc_key tests `scan` first, so `ch` counts only in rows where `scan` is 0.
struct KeyRow {
    SDL_Keycode sym;
    int scan;  // extended key's code, or 0 for `ch`
    char ch;
};

// One row per key; the keypad's cursor keys arrive as these only while Num Lock is off.
constexpr KeyRow key_table[] = {
    {SDLK_F1, key::f1, 0},
    {SDLK_F2, key::f2, 0},
    {SDLK_F3, key::f3, 0},
    {SDLK_F4, key::f4, 0},
    {SDLK_F5, key::f5, 0},
    {SDLK_F6, key::f6, 0},
    {SDLK_F7, key::f7, 0},
    {SDLK_F8, key::f8, 0},
    {SDLK_F9, key::f9, 0},
    {SDLK_F10, key::f10, 0},
    {SDLK_HOME, key::home, 0},
    {SDLK_UP, key::up, 0},
    {SDLK_PAGEUP, key::pgup, 0},
    {SDLK_LEFT, key::left, 0},
    {SDLK_RIGHT, key::right, 0},
    {SDLK_END, key::end, 0},
    {SDLK_DOWN, key::down, 0},
    {SDLK_PAGEDOWN, key::pgdn, 0},
    {SDLK_INSERT, key::ins, 0},
    {SDLK_DELETE, key::del, 0},
    {SDLK_KP_7, key::home, 0},
    {SDLK_KP_8, key::up, 0},
    {SDLK_KP_9, key::pgup, 0},
    {SDLK_KP_4, key::left, 0},
    {SDLK_KP_6, key::right, 0},
    {SDLK_KP_1, key::end, 0},
    {SDLK_KP_2, key::down, 0},
    {SDLK_KP_3, key::pgdn, 0},
    {SDLK_KP_0, key::ins, 0},
    {SDLK_KP_PERIOD, key::del, 0},
    {SDLK_RETURN, 0, key::enter},
    {SDLK_KP_ENTER, 0, key::enter},
    {SDLK_ESCAPE, 0, key::esc},
    {SDLK_TAB, 0, key::tab},
    {SDLK_BACKSPACE, 0, key::backspace},
};

// SDL numbers the keypad 1 to 9 and then 0, so this range covers all ten digits.
bool is_keypad_digit(SDL_Keycode sym) {
    return (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) || sym == SDLK_KP_PERIOD;
}

// Stops at a lead byte of length 0 or a sequence cut off by the end of the text, keeping the
// characters decoded before it.
void append_utf8_decoded(std::vector<char32_t>& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int len = static_cast<int>(pc::utf8_sequence_length(b));
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return;
        // The mask keeps the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 |
        // 0x29 gives U+00E9.
        char32_t u = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) u = (u << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(u);
        i += static_cast<std::size_t>(len);
    }
}

}  // namespace

std::string pc_key(SDL_Keycode sym, Uint16 mod) {
    // With Num Lock on the keypad types digits, which arrive as text.
    if (is_keypad_digit(sym) && (mod & KMOD_NUM) != 0) return {};
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    // Tested before the table, whose rows ignore modifiers and would give the plain cursor key.
    if (ctrl && (sym == SDLK_LEFT || (sym == SDLK_KP_4 && (mod & KMOD_NUM) == 0)))
        return extended(key::ctrl_left);
    if (ctrl && (sym == SDLK_RIGHT || (sym == SDLK_KP_6 && (mod & KMOD_NUM) == 0)))
        return extended(key::ctrl_right);
    // Ctrl with a letter types the control code, as on the PC (Ctrl-A is 1 ... Ctrl-Z is 26).
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z)
        return std::string(1, static_cast<char>(sym - SDLK_a + 1));
    for (const KeyRow& row : key_table) {
        if (row.sym != sym) continue;
        return row.scan != 0 ? extended(row.scan) : std::string(1, row.ch);
    }
    return {};
}

std::vector<std::string> pc_text(std::string_view utf8, bool desktop_caps) {
    std::vector<char32_t> chars;
    append_utf8_decoded(chars, utf8);
    std::vector<std::string> keys;
    for (char32_t u : chars) {
        // Only ASCII letters are swapped: with Caps Lock on, Shift and A arrive as 'a' and go out
        // as 'A'.
        if (desktop_caps && u >= 'a' && u <= 'z')
            u = u - 'a' + 'A';
        else if (desktop_caps && u >= 'A' && u <= 'Z')
            u = u - 'A' + 'a';
        const int ch = u < 0x80 ? static_cast<int>(u) : unicode_to_cp437(u);
        // Zero is dropped as well as negative results, so typed text never yields a NUL key.
        if (ch > 0) keys.emplace_back(1, static_cast<char>(ch));
    }
    return keys;
}

}  // namespace pc::window
