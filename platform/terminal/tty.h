// The terminal device: raw mode and its undoing on every way out.
//
// `take_over` saves the terminal's settings, switches to raw mode and installs handlers so that
// the terminal is given back as it was on a normal end, on `exit`, on SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and on the fatal signals (each handler restores and re-raises the signal, so the
// program still dies of it), and while the program is stopped by SIGTSTP. The saved settings and
// the bytes that undo our changes live in this file's own static storage because a signal handler
// can reach nothing else. While the screen is ours, what the program writes to standard error (a
// fatal error's message) is held back and shown after the screen was given back, where the user can
// read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::term::tty {

// Bytes that give the screen back: colours, cursor, the normal screen buffer. The screen is
// cleared first for terminals without an alternate screen (the Linux console), so that the
// shell does not go on over the program's last screen.
inline constexpr std::string_view leave_sequence = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";

// Saves the settings of terminal `in_fd`, puts it in raw mode (no echo, no line editing; Ctrl-C
// still interrupts, Ctrl-Z still stops) and installs the handlers. `out_fd` is where screen output
// goes.
void take_over(int in_fd, int out_fd);
// Raw mode again after `release_settings`.
void raw_again();
// Gives back the saved settings and standard error, leaving the screen as it is (before a
// hand-over or a command).
void release_settings();
// Bytes sent before `leave_sequence` when giving the terminal back (the cursor's shape, deleting
// an image); at most 200 bytes.
void set_leave_extra(std::string_view extra);
// Gives back the settings and the screen; idempotent.
void give_back();

// Writes all bytes to the terminal, riding out EINTR and EAGAIN; false when the terminal is gone.
bool write_all(int fd, std::string_view bytes);

// True once after each SIGWINCH.
bool take_resize();
// True once after each SIGCONT: the program was stopped and must take the terminal over again.
bool take_continued();

struct Size {
    int columns = 0, rows = 0;
    int width_px = 0, height_px = 0;  // 0 when the terminal does not tell
};
Size size_of(int fd);

// Milliseconds of a monotonic clock.
std::int64_t now_ms();

}  // namespace pc::term::tty
