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

namespace pc::term {

// One row of the decoding table: the bytes a terminal sends and the PC's code for them.
// `scan` != 0 means an extended key ("\0" + scan); otherwise the key is the byte `ch`.
struct KeySequence {
    std::string_view bytes;
    char ch;
    int scan;
};

// Every sequence that xterm, tmux, kitty and the Linux console send for the PC's keys.
inline constexpr std::array key_sequences = {
    KeySequence{"\x1bOP", 0, 59},      // F1, xterm/tmux (SS3)
    KeySequence{"\x1bOQ", 0, 60},      // F2
    KeySequence{"\x1bOR", 0, 61},      // F3
    KeySequence{"\x1bOS", 0, 62},      // F4
    KeySequence{"\x1b[11~", 0, 59},    // F1, vt220 style
    KeySequence{"\x1b[12~", 0, 60},    // F2
    KeySequence{"\x1b[13~", 0, 61},    // F3
    KeySequence{"\x1b[14~", 0, 62},    // F4
    KeySequence{"\x1b[[A", 0, 59},     // F1, Linux console
    KeySequence{"\x1b[[B", 0, 60},     // F2, Linux console
    KeySequence{"\x1b[[C", 0, 61},     // F3, Linux console
    KeySequence{"\x1b[[D", 0, 62},     // F4, Linux console
    KeySequence{"\x1b[15~", 0, 63},    // F5
    KeySequence{"\x1b[[E", 0, 63},     // F5, Linux console
    KeySequence{"\x1b[17~", 0, 64},    // F6
    KeySequence{"\x1b[18~", 0, 65},    // F7
    KeySequence{"\x1b[19~", 0, 66},    // F8
    KeySequence{"\x1b[20~", 0, 67},    // F9
    KeySequence{"\x1b[21~", 0, 68},    // F10
    KeySequence{"\x1b[1~", 0, 71},     // Home, tmux and the Linux console
    KeySequence{"\x1b[7~", 0, 71},     // Home, rxvt
    KeySequence{"\x1b[H", 0, 71},      // Home, xterm normal mode
    KeySequence{"\x1bOH", 0, 71},      // Home, xterm application mode
    KeySequence{"\x1b[A", 0, 72},      // Up
    KeySequence{"\x1bOA", 0, 72},      // Up, application cursor mode
    KeySequence{"\x1b[B", 0, 80},      // Down
    KeySequence{"\x1bOB", 0, 80},      // Down, application cursor mode
    KeySequence{"\x1b[5~", 0, 73},     // PgUp
    KeySequence{"\x1b[6~", 0, 81},     // PgDn
    KeySequence{"\x1b[D", 0, 75},      // Left
    KeySequence{"\x1bOD", 0, 75},      // Left, application cursor mode
    KeySequence{"\x1b[C", 0, 77},      // Right
    KeySequence{"\x1bOC", 0, 77},      // Right, application cursor mode
    KeySequence{"\x1b[4~", 0, 79},     // End, tmux and the Linux console
    KeySequence{"\x1b[8~", 0, 79},     // End, rxvt
    KeySequence{"\x1b[F", 0, 79},      // End, xterm normal mode
    KeySequence{"\x1bOF", 0, 79},      // End, xterm application mode
    KeySequence{"\x1b[2~", 0, 82},     // Ins
    KeySequence{"\x1b[3~", 0, 83},     // Del
    KeySequence{"\x1b[1;5D", 0, 115},  // Ctrl-Left, xterm and tmux
    KeySequence{"\x1b[5D", 0, 115},    // Ctrl-Left, older xterm
    KeySequence{"\x1bO5D", 0, 115},    // Ctrl-Left, xterm application mode
    KeySequence{"\x1bOd", 0, 115},     // Ctrl-Left, rxvt
    KeySequence{"\x1b[1;5C", 0, 116},  // Ctrl-Right, xterm and tmux
    KeySequence{"\x1b[5C", 0, 116},    // Ctrl-Right, older xterm
    KeySequence{"\x1bO5C", 0, 116},    // Ctrl-Right, xterm application mode
    KeySequence{"\x1bOc", 0, 116},     // Ctrl-Right, rxvt
    KeySequence{"\x7f", 8, 0},         // Backspace (DEL, the usual)
    KeySequence{"\x08", 8, 0},         // Backspace (BS, some terminals and Ctrl-H)
    KeySequence{"\r", 13, 0},          // Enter
    KeySequence{"\n", 13, 0},          // Enter sent as LF (Ctrl-J, some pastes)
    KeySequence{"\x1bOM", 13, 0},      // Enter on the keypad in application mode
    KeySequence{"\x1bOp", '0', 0},     // the keypad in application mode: 0
    KeySequence{"\x1bOq", '1', 0},     // 1
    KeySequence{"\x1bOr", '2', 0},     // 2
    KeySequence{"\x1bOs", '3', 0},     // 3
    KeySequence{"\x1bOt", '4', 0},     // 4
    KeySequence{"\x1bOu", '5', 0},     // 5
    KeySequence{"\x1bOv", '6', 0},     // 6
    KeySequence{"\x1bOw", '7', 0},     // 7
    KeySequence{"\x1bOx", '8', 0},     // 8
    KeySequence{"\x1bOy", '9', 0},     // 9
    KeySequence{"\x1bOn", '.', 0},     // .
    KeySequence{"\x1bOk", '+', 0},     // +
    KeySequence{"\x1bOm", '-', 0},     // -
    KeySequence{"\x1bOj", '*', 0},     // *
    KeySequence{"\x1bOo", '/', 0},     // /
    KeySequence{"\x1b[Z", 0, 15},      // Shift-Tab
    KeySequence{"\x1b", 27, 0},        // Esc: a lone ESC, once no byte followed for 25 ms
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
