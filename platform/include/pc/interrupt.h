// The line written on standard error when a program is interrupted (Ctrl-C, SIGINT) or ended
// by SIGTERM or SIGHUP, so that the shell's bare status 130 is not all the user sees:
//   TALVEX: interrupted in LIFEXCHG; nothing was written half-way
//   TALVEX: interrupted in LIFEXCHG while writing /data/SEAL.DIF; that file is incomplete
//   TALVEX: interrupted in GAUGEIMP during a change of the database in CTLDATA; it is put back
//   when the suite next opens that database
// Record writes are whole, scratch files replace their target only when complete, and a
// change over several records is journalled; what is left open is a file written from its
// start (`output_opened` to `output_closed`) and a change whose journal is in place
// (`change_begun` to `change_ended`). The line is made in a signal handler, so it reads only
// this file's own static storage.
#pragma once

#include <string_view>

namespace pc::interrupt {

void set_program(std::string_view name);
void output_opened(std::string_view host_path);
void output_closed();
void change_begun(std::string_view folder);
void change_ended();

// Async-signal-safe: writes the line for signal `sig` (SIGINT, SIGTERM, SIGHUP; nothing for any
// other) to `fd`.
void write_line(int fd, int sig);
// Handlers for SIGINT, SIGTERM and SIGHUP that write the line to standard error and end the
// program by the same signal. A signal that is ignored (nohup) stays ignored; a backend that
// owns the terminal installs its own handlers over these and writes the line itself.
void install_handlers();

}  // namespace pc::interrupt
