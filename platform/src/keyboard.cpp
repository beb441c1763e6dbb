// Key poll: the backend shows the screen if it changed and hands back the next raw key; the
// Caps Lock rule of the PC is applied here, so every backend types letters the same way.
#include "pc/keyboard.h"

#include "pc/backend.h"

namespace pc {
namespace {

// With Caps Lock on, a letter arrives upper-case unless Shift is held, and lower-case with
// Shift: the typed case is swapped.
std::string apply_caps(std::string key, LockState locks) {
    if (!locks.caps() || key.size() != 1) return key;
    char& c = key[0];
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return key;
}

}  // namespace

std::string Keyboard::poll() {
    backend_.present(screen_);
    return apply_caps(backend_.poll_key(), locks_);
}

std::string Keyboard::wait() {
    for (;;) {
        std::string key = poll();
        if (!key.empty()) return key;
    }
}

}  // namespace pc
