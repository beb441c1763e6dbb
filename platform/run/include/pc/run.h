// The start of a program executable. A program's main.cpp is one line:
//     return pc::run("LIFEMENU", argc, argv, lifemenu::run, tvx::check_handoff_block);
// `run` reads the settings, takes over a hand-off at a chained start, picks the backend the
// settings name, builds the machine, writes "--- start program=NAME fresh|chained", calls the
// body, and on every way out writes a dump and "--- exit program=NAME status=N" and restores
// the terminal. Only program executables link this target; the shared routines and the tests
// of screens work on a `Machine` they are given.
#pragma once

#include <functional>
#include <string>

#include "pc/machine.h"
#include "pc/programs.h"

namespace pc {

// Runs a program body on a new machine; returns the process exit status (0 normal end, 1 fatal
// failure, 2 bad key script / setting / hand-off file, 3 key script exhausted). At a chained
// start `check` (when given) looks at the items' types before anything else happens: the suite's
// programs pass tvx::check_handoff_block, so that an item not of its type is a bad hand-off file.
int run(const std::string& program, int argc, char** argv, const std::function<int(Machine&)>& body,
        const HandOffCheck& check = {});

}  // namespace pc
