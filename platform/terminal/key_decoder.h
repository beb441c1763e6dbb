// Turns the bytes a terminal sends into the PC's key codes.
//
// Flow: bytes read from the terminal → `feed` (with the time they arrived) → complete keys come
// out as one byte or as "\0" + scan code; a lone Esc waits in the decoder until `timeout` is
// called 25 ms after it arrived with no further byte. Escape sequences are cut out whole by
// their syntax (CSI, SS3, the Linux console's "ESC [ [ x", string sequences ended by ST) and
// then looked up in `key_sequences`; a sequence that is not there is dropped whole, so its bytes
// never arrive as typed characters. Answers of the terminal to our queries (DA1, kitty graphics)
// are kept apart in `replies`. Typed UTF-8 is mapped back to code page 437; characters without
// a code page 437 form are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace pc::term {

// One row of the decoding table: the bytes a terminal sends and the PC's code for them (the
// codes of pc/keys.h).
// `scan` != 0 means an extended key ("\0" + scan); otherwise the key is the byte `ch`.
struct KeySequence {
    std::string_view bytes;
    char ch;
    int scan;
};

// Every sequence that xterm, tmux, kitty and the Linux console send for the PC's keys.
inline constexpr std::array key_sequences = {
    KeySequence{"\x1bOP", 0, key::f1},             // F1, xterm/tmux (SS3)
    KeySequence{"\x1bOQ", 0, key::f2},             // F2
    KeySequence{"\x1bOR", 0, key::f3},             // F3
    KeySequence{"\x1bOS", 0, key::f4},             // F4
    KeySequence{"\x1b[11~", 0, key::f1},           // F1, vt220 style
    KeySequence{"\x1b[12~", 0, key::f2},           // F2
    KeySequence{"\x1b[13~", 0, key::f3},           // F3
    KeySequence{"\x1b[14~", 0, key::f4},           // F4
    KeySequence{"\x1b[[A", 0, key::f1},            // F1, Linux console
    KeySequence{"\x1b[[B", 0, key::f2},            // F2, Linux console
    KeySequence{"\x1b[[C", 0, key::f3},            // F3, Linux console
    KeySequence{"\x1b[[D", 0, key::f4},            // F4, Linux console
    KeySequence{"\x1b[15~", 0, key::f5},           // F5
    KeySequence{"\x1b[[E", 0, key::f5},            // F5, Linux console
    KeySequence{"\x1b[17~", 0, key::f6},           // F6
    KeySequence{"\x1b[18~", 0, key::f7},           // F7
    KeySequence{"\x1b[19~", 0, key::f8},           // F8
    KeySequence{"\x1b[20~", 0, key::f9},           // F9
    KeySequence{"\x1b[21~", 0, key::f10},          // F10
    KeySequence{"\x1b[1~", 0, key::home},          // Home, tmux and the Linux console
    KeySequence{"\x1b[7~", 0, key::home},          // Home, rxvt
    KeySequence{"\x1b[H", 0, key::home},           // Home, xterm normal mode
    KeySequence{"\x1bOH", 0, key::home},           // Home, xterm application mode
    KeySequence{"\x1b[A", 0, key::up},             // Up
    KeySequence{"\x1bOA", 0, key::up},             // Up, application cursor mode
    KeySequence{"\x1b[B", 0, key::down},           // Down
    KeySequence{"\x1bOB", 0, key::down},           // Down, application cursor mode
    KeySequence{"\x1b[5~", 0, key::pgup},          // PgUp
    KeySequence{"\x1b[6~", 0, key::pgdn},          // PgDn
    KeySequence{"\x1b[D", 0, key::left},           // Left
    KeySequence{"\x1bOD", 0, key::left},           // Left, application cursor mode
    KeySequence{"\x1b[C", 0, key::right},          // Right
    KeySequence{"\x1bOC", 0, key::right},          // Right, application cursor mode
    KeySequence{"\x1b[4~", 0, key::end},           // End, tmux and the Linux console
    KeySequence{"\x1b[8~", 0, key::end},           // End, rxvt
    KeySequence{"\x1b[F", 0, key::end},            // End, xterm normal mode
    KeySequence{"\x1bOF", 0, key::end},            // End, xterm application mode
    KeySequence{"\x1b[2~", 0, key::ins},           // Ins
    KeySequence{"\x1b[3~", 0, key::del},           // Del
    KeySequence{"\x1b[1;5D", 0, key::ctrl_left},   // Ctrl-Left, xterm and tmux
    KeySequence{"\x1b[5D", 0, key::ctrl_left},     // Ctrl-Left, older xterm
    KeySequence{"\x1bO5D", 0, key::ctrl_left},     // Ctrl-Left, xterm application mode
    KeySequence{"\x1bOd", 0, key::ctrl_left},      // Ctrl-Left, rxvt
    KeySequence{"\x1b[1;5C", 0, key::ctrl_right},  // Ctrl-Right, xterm and tmux
    KeySequence{"\x1b[5C", 0, key::ctrl_right},    // Ctrl-Right, older xterm
    KeySequence{"\x1bO5C", 0, key::ctrl_right},    // Ctrl-Right, xterm application mode
    KeySequence{"\x1bOc", 0, key::ctrl_right},     // Ctrl-Right, rxvt
    KeySequence{"\x7f", key::backspace, 0},        // Backspace (DEL, the usual)
    KeySequence{"\x08", key::backspace, 0},        // Backspace (BS, some terminals and Ctrl-H)
    KeySequence{"\r", key::enter, 0},              // Enter
    KeySequence{"\n", key::enter, 0},              // Enter sent as LF (Ctrl-J, some pastes)
    KeySequence{"\x1bOM", key::enter, 0},          // Enter on the keypad in application mode
    KeySequence{"\x1bOp", '0', 0},                 // the keypad in application mode: 0
    KeySequence{"\x1bOq", '1', 0},                 // 1
    KeySequence{"\x1bOr", '2', 0},                 // 2
    KeySequence{"\x1bOs", '3', 0},                 // 3
    KeySequence{"\x1bOt", '4', 0},                 // 4
    KeySequence{"\x1bOu", '5', 0},                 // 5
    KeySequence{"\x1bOv", '6', 0},                 // 6
    KeySequence{"\x1bOw", '7', 0},                 // 7
    KeySequence{"\x1bOx", '8', 0},                 // 8
    KeySequence{"\x1bOy", '9', 0},                 // 9
    KeySequence{"\x1bOn", '.', 0},                 // .
    KeySequence{"\x1bOk", '+', 0},                 // +
    KeySequence{"\x1bOm", '-', 0},                 // -
    KeySequence{"\x1bOj", '*', 0},                 // *
    KeySequence{"\x1bOo", '/', 0},                 // /
    KeySequence{"\x1b[Z", 0, key::shift_tab},      // Shift-Tab
    KeySequence{"\x1b", key::esc, 0},  // Esc: a lone ESC, once no byte followed for 25 ms
};

class KeyDecoder {
  public:
    // How long a lone ESC waits for the rest of a sequence before it counts as Esc.
    static constexpr std::int64_t esc_wait_ms = 25;

    // Takes bytes that arrived at `now_ms`; returns the keys they completed.
    std::vector<std::string> feed(std::string_view bytes, std::int64_t now_ms);
    // Called when no byte came: once `esc_wait_ms` passed since an unfinished sequence began,
    // a lone ESC becomes Esc and any other unfinished sequence is dropped.
    std::vector<std::string> timeout(std::int64_t now_ms);
    // True while bytes wait for the rest of their sequence.
    bool pending() const { return !buffer_.empty(); }
    // The time by which `timeout` must be called (valid while `pending()`).
    std::int64_t deadline_ms() const { return started_ms_ + esc_wait_ms; }

    // Answers of the terminal (complete "ESC [ ? ... c" and "ESC _ ... ESC \" sequences), in
    // arrival order; taking them empties the list.
    std::vector<std::string> take_replies();

  private:
    std::string buffer_;
    std::int64_t started_ms_ = 0;
    std::vector<std::string> replies_;

    void decode(std::vector<std::string>& keys);
};

// The length of the sequence at the start of `bytes` (which starts with ESC): the number of
// bytes it takes, 0 while it is unfinished, or -n when its first n bytes are malformed and must
// be dropped.
int escape_length(std::string_view bytes);

// The PC key for a complete sequence from the table, or "" when it is not there.
std::string lookup_key(std::string_view sequence);

}  // namespace pc::term
