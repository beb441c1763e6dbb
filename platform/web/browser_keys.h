// Keys pressed in the page as the PC's keyboard gives them. The page sends each keydown as
// "K<modifiers> <key>": the modifiers a sum of the `mod` bits below, the key the browser's
// KeyboardEvent.key ("a", "A", "F1", "ArrowLeft", "é" ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc::web {

namespace mod {
inline constexpr unsigned shift = 1, ctrl = 2, alt = 4, alt_graph = 8, meta = 16;
}

struct BrowserKey {
    unsigned modifiers = 0;
    std::string key;
};

// nullopt when the message is not a key.
std::optional<BrowserKey> parse_key_message(std::string_view message);

// The PC's code for the key ("" for a key the PC has not): F1-F10, the cursor keys, Ctrl-Left
// and Ctrl-Right, PgUp/PgDn, Home/End, Ins/Del, Backspace, Enter, Esc, Tab as the extended or
// control codes; Ctrl with a letter as its control code; a typed character as its code page 437
// byte. A letter comes in the case Shift gives it, whatever the desktop's Caps Lock did to it:
// the machine applies its own Caps Lock.
std::string pc_key(const BrowserKey& key);

}  // namespace pc::web
