// Host settings of the virtual PC, read once from the environment at start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/png.h"

namespace pc {

enum class DisplayKind { headless, terminal, window };

struct Settings {
    DisplayKind display = DisplayKind::headless;
    std::string screen_file;                       // TALVEX_SCREEN; empty = standard output
    std::string printer;                           // TALVEX_PRINTER: directory, or "|command"
    PngColours print_colours = PngColours::paper;  // TALVEX_PRINT_COLOURS: paper or screen
    std::vector<std::string> path;                 // TALVEX_PATH directories (already defaulted)
    std::optional<std::string> clock;              // TALVEX_CLOCK "mm-dd-yyyy hh:mm:ss"
    std::array<std::string, 26> drives;            // TALVEX_DRIVE_A .. _Z; empty = not mapped
    std::string faults;                            // TALVEX_FAULTS, parsed by Faults
    double lock_wait_s = 5;  // TALVEX_LOCK_WAIT: seconds to wait for a folder lock
    std::string handoff;     // TALVEX_HANDOFF; empty = fresh start
    // TALVEX_LOCKS: the keyboard's lock-key flag byte, set by the platform at every program
    // start so that the lock state survives the exec (0 = all off when missing).
    std::uint8_t locks = 0;
    // TALVEX_JOBS, TALVEX_FAILURE: the host report carried from the previous program of the
    // suite (pc/host_report.h); both set by the platform at every program start.
    std::string jobs;
    std::string failure;
};

// Reads and checks every setting. A bad value throws std::invalid_argument whose message
// names the setting; `pc::run` shows it and exits with status 2.
// `program_dir` is the directory of the running executable (the default TALVEX_PATH head).
Settings settings_from_environment(const std::string& program_dir);
// TALVEX_LOCK_WAIT alone (5 when missing), checked as above: for the tools.
double lock_wait_from_environment();

}  // namespace pc
