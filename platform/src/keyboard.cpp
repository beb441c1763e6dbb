// Key poll: the backend shows the screen if it changed and hands back the next raw key; the
// Caps Lock rule is applied here, in the form the backend allows.
#include "pc/keyboard.h"

#include "pc/backend.h"

namespace pc {
namespace {

// With Caps Lock on, a letter arrives upper-case unless Shift is held, and lower-case with
// Shift, as on the PC: where the backend knows Shift, the typed case is swapped. A terminal
// cannot tell Shift apart (it has applied the user's Shift and Caps Lock already, and
// swapping again would turn a typed "WOLD" into "wold"), so there every letter arrives
// upper-case.
std::string apply_caps(std::string key, LockState locks, bool shift_known) {
    if (!locks.caps() || key.size() != 1) return key;
    char& c = key[0];
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z' && shift_known)
        c = static_cast<char>(c - 'A' + 'a');
    return key;
}

}  // namespace

std::string Keyboard::poll() {
    backend_.present(screen_);
    return apply_caps(backend_.poll_key(), locks_, backend_.shift_known());
}

void Keyboard::set_locks(LockState s) {
    locks_ = s;
    backend_.show_locks(s);
}

std::string Keyboard::wait() {
    for (;;) {
        std::string key = poll();
        if (!key.empty()) return key;
    }
}

}  // namespace pc
