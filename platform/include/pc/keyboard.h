// The keyboard of the virtual PC: an INKEY$-like poll and the lock-key state.
//
// Flow: Keyboard::poll → (backend presents the screen if it changed) → Backend::poll_key, which
// waits a few milliseconds when no key is there, so polling loops cost no CPU → the Caps Lock
// rule is applied → the program gets "", one byte, or "\0" + scan code.
#pragma once

#include <cstdint>
#include <string>

#include "pc/keys.h"

namespace pc {

class Backend;
class Screen;

// The BIOS keyboard flag byte: bit 4 Scroll Lock, 5 Num Lock, 6 Caps Lock, 7 Insert.
struct LockState {
    std::uint8_t flags = 0;
    bool caps() const { return (flags & 0x40) != 0; }
};

class Keyboard {
  public:
    Keyboard(Backend& backend, const Screen& screen) : backend_(backend), screen_(screen) {}

    // Returns "" when no key is waiting (after a short wait inside the backend), one byte for an
    // ordinary key, two bytes (0, scan code) for an extended key.
    std::string poll();
    // Waits until a key arrives.
    std::string wait();

    // The lock state is the machine's: it starts all off and is carried across program starts.
    LockState locks() const { return locks_; }
    // The backend is told, so a window can show the state in its title.
    void set_locks(LockState s);

  private:
    Backend& backend_;
    const Screen& screen_;
    LockState locks_;
};

}  // namespace pc
