// Runs a program of the suite headless with a key script and compares what it wrote with golden
// files. A golden that differs gets the actual text written beside it as <name>.actual; a
// missing golden fails and says how to make it (TALVEX_REBASELINE=1 rewrites goldens).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/transcript.h"

namespace support {

struct RunResult {
    int status = -1;         // exit status (128 + signal when killed)
    std::string transcript;  // the TALVEX_SCREEN file (standard output when it is removed)
    std::string err;         // standard error
};

using Env = std::vector<std::pair<std::string, std::string>>;

// Starts <bin>/<program> in `cwd` with the key script on standard input. Defaults:
// TALVEX_DISPLAY=headless, TALVEX_SCREEN=<cwd>/screen.txt (emptied first), TALVEX_PATH=<bin>,
// TALVEX_PRINTER=<cwd>/printer, TALVEX_CLOCK=01-02-2026 10:20:30; `env` adds or overrides
// (an empty value removes the variable). Kills the program after 20 seconds.
RunResult run_program(const std::string& program, const std::string& keys, const std::string& cwd,
                      const Env& env = {});

// A program started as run_program starts it, with its keys typed as the test sends them (its
// standard input is a pipe that ends at `finish`), so a test can act between two keys.
class RunningProgram {
  public:
    RunningProgram(const std::string& program, const std::string& cwd, const Env& env = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void type(const std::string& keys);
    // Waits until standard error holds `text`; false when it does not within `limit_ms`.
    bool wait_for_err(const std::string& text, int limit_ms) const;
    // The same for the transcript (the screens the program dumped so far).
    bool wait_for_screen(const std::string& text, int limit_ms) const;
    // Ends the keys and waits for the program (killed after 20 seconds).
    RunResult finish();

  private:
    int pid_ = -1;
    int keys_ = -1;
    std::string scratch_, screen_, err_path_, out_path_;
};

// Compares `actual` with the file at `golden_path` (relative paths are taken from the source
// tree's tests/ folder).
void expect_golden(const std::string& golden_path, const std::string& actual);

// A new empty directory under the system's temporary directory, removed with everything in it
// when the test process ends (a test may remove it sooner).
std::string make_temp_dir();
// A file named and placed as the platform writes the hand-off file of a chained start
// (talvex-handoff-XXXXXX under $XDG_RUNTIME_DIR or /tmp), holding `text`; removed when the
// test process ends.
std::string handoff_file(const std::string& text);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace support
