// The seam for program starts: the fresh start, the chained start and the command line of a
// machine go through one Launcher. The machine counts the `exec` and `command` faults first,
// then hands over; the exec launcher does what the process table does, a test launcher
// records the starts instead.
//
// Call protocol:
//   - `start(machine, name, block)` replaces the running program with `name`; `block` is the
//     hand-off of a chained start (the machine's open random files are added to it), nullptr
//     for a fresh start. It returns only by throwing: Failure 53 when `name` cannot be found,
//     or the exec's error number when the exec failed.
//   - `run_command(machine, line)` runs `line` and returns its exit status.
#pragma once

#include <memory>
#include <string>

#include "pc/programs.h"

namespace pc {

class Machine;

class Launcher {
  public:
    virtual ~Launcher() = default;
    [[noreturn]] virtual void start(Machine& machine, const std::string& name,
                                    const HandOff* block) = 0;
    virtual int run_command(Machine& machine, const std::string& line) = 0;
};

// Starts with execv (the hand-off in a private file named by TALVEX_HANDOFF, the open random
// files kept open across the exec) and runs command lines through /bin/sh -c, waiting for them.
std::unique_ptr<Launcher> make_exec_launcher();

}  // namespace pc
