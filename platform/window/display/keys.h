// Keys pressed in the window as the PC's keyboard gives them: extended keys from SDL's key
// codes, characters from SDL's typed text through the reverse code page 437 table.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <string>
#include <string_view>
#include <vector>

namespace pc::window {

// The PC's code for a pressed key that is not typed as text (F1-F10, the cursor keys, Ctrl-Left
// and Ctrl-Right, Enter, Esc, Tab, Backspace), "" for every other key.
std::string pc_key(SDL_Keycode sym, Uint16 mod);

// The keys of typed text: each character as its code page 437 byte (characters the PC has no
// byte for are dropped). A letter comes in the case Shift gives it: the desktop's own Caps Lock
// (`desktop_caps`), which swapped the case of the text, is undone, since the machine applies
// its Caps Lock itself.
std::vector<std::string> pc_text(std::string_view utf8, bool desktop_caps);

}  // namespace pc::window
