// A launcher for in-process tests of program screens: it records every start and command line
// instead of replacing the process, so a test sees "chained start KX-ENT" and the block handed
// over without an exec.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/error.h"
#include "pc/launcher.h"
#include "pc/machine.h"

namespace support {

// Thrown where the exec launcher would replace the process: the started program's record.
struct ProgramStarted {
    std::string start;
};

class FakeLauncher : public pc::Launcher {
  public:
    // The programs that can be started; any other start fails with 53, as a missing program.
    std::set<std::string> installed;
    // The exit status every command line returns.
    int command_status = 0;
    // "fresh start NAME", "chained start NAME", "command LINE", in order.
    std::vector<std::string> log;
    // The block of the last chained start, with the open random files it carries.
    std::optional<pc::HandOff> handed_over;

    [[noreturn]] void start(pc::Machine& machine, const std::string& name,
                            const pc::HandOff* block) override {
        if (!installed.contains(name))
            throw pc::Failure(pc::err::file_not_found, "program not found: " + name);
        std::string record = (block != nullptr ? "chained start " : "fresh start ") + name;
        if (block != nullptr) {
            handed_over = *block;
            handed_over->files = machine.disk().open_random_files();
        }
        log.push_back(record);
        throw ProgramStarted{record};
    }

    int run_command(pc::Machine&, const std::string& line) override {
        log.push_back("command " + line);
        return command_status;
    }
};

}  // namespace support
