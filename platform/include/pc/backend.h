// The one interface between the virtual PC and its presentation. A backend is given the screen
// to show and gives back keys; it decides nothing about screens.
//
// Call protocol:
//   - `present(screen)` before each key poll; the backend may skip work when
//     `screen.generation()` has not changed since the last call.
//   - `poll_key()` returns one raw key ("" none, one byte, or "\0" + scan code) with letters as
//     typed, Shift included; it waits up to a few milliseconds when none is there. A headless
//     backend whose key script ran out throws ProgramExit{3} after writing the screen and
//     "--- keys exhausted"; a bad script throws ProgramExit{2} after its message.
//   - `shift_known()` says whether a key's case tells Shift apart (a key script's capital is a
//     letter typed with Shift; a window sees Shift itself). A terminal has already applied the
//     user's Shift and Caps Lock to what it sends, so it cannot tell: false.
//   - `dump(screen)` writes the screen to the transcript (headless) or does nothing.
//   - `note(line)` writes one transcript line ("--- start ...", "--- exit ..."), or nothing.
//   - `set_title(text)` shows one line of host information outside the PC's screen (the
//     terminal's title), or nothing.
//   - `suspend()` before the process is replaced or a command runs; `resume()` after a command.
// Each backend is its own target with its own factory header (pc/headless_backend.h,
// pc/terminal_backend.h, pc/window_backend.h); only the run target (pc/run.h) picks one. The
// window backend shows nothing itself: it speaks to a second process, the window
// (talvex-window, the only executable that links SDL2), over one stream socket of a socket pair
// (platform/window/protocol.h: frames and the title one way, keys and "end" the other). The
// first program of a run starts the window; every later program inherits the socket across
// its hand-over (TALVEX_WINDOW_FD), so the window stays open from program to program.
#pragma once

#include <string>
#include <string_view>

#include "pc/keyboard.h"

namespace pc {

class Screen;

class Backend {
  public:
    virtual ~Backend() = default;
    virtual void present(const Screen& screen) = 0;
    virtual std::string poll_key() = 0;
    virtual bool shift_known() const { return true; }
    virtual void dump(const Screen& screen) = 0;
    virtual void note(std::string_view line) = 0;
    virtual void set_title(std::string_view) {}
    // The machine's lock keys, at start and whenever they change (a window shows them in its
    // title, having no keyboard lights of its own).
    virtual void show_locks(LockState) {}
    virtual void suspend() {}
    virtual void resume() {}
};

}  // namespace pc
