// The virtual PC one program owns: screen, keyboard, disk, printer, clock, program starts and
// fault injection, behind one presentation backend it is given. A program executable gets its
// machine from `pc::run` (pc/run.h); a test builds one over a fake backend.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pc/backend.h"
#include "pc/clock.h"
#include "pc/disk.h"
#include "pc/error.h"
#include "pc/faults.h"
#include "pc/host_report.h"
#include "pc/keyboard.h"
#include "pc/launcher.h"
#include "pc/printer.h"
#include "pc/programs.h"
#include "pc/screen.h"
#include "pc/settings.h"

namespace pc {

class Machine {
  public:
    // Without a launcher, programs start with execv (make_exec_launcher).
    Machine(std::string program, Settings settings, std::unique_ptr<Backend> backend,
            std::unique_ptr<Launcher> launcher = nullptr);
    ~Machine();

    const std::string& program() const { return program_; }
    const Settings& settings() const { return settings_; }
    Screen& screen() { return screen_; }
    Keyboard& keyboard() { return keyboard_; }
    Disk& disk() { return disk_; }
    Printer& printer() { return printer_; }
    const Clock& clock() const { return clock_; }
    Faults& faults() { return faults_; }
    Backend& backend() { return *backend_; }
    HostReport& report() { return report_; }

    // The hand-off received at a chained start (nullopt at a fresh start).
    const std::optional<HandOff>& received() const { return received_; }
    // Takes over the hand-off of a chained start: adopts its open files and keeps the block.
    void take_over(HandOff block);

    // Program starts, through the launcher (pc/launcher.h). A start replaces this program with
    // `name` and returns only by throwing Failure (53 when the program cannot be found, or the
    // exec failed); a chained start passes `block` and keeps the open random files open for the
    // successor. A command line runs through /bin/sh; its exit status is returned.
    [[noreturn]] void start_fresh(const std::string& name);
    [[noreturn]] void start_chained(const std::string& name, HandOff block);
    int run_command(const std::string& line);

    // Writes the current screen to the transcript (headless).
    void dump();

  private:
    std::string program_;
    Settings settings_;
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Launcher> launcher_;
    Faults faults_;
    HostReport report_;
    Screen screen_;
    Keyboard keyboard_;
    Disk disk_;
    Printer printer_;
    Clock clock_;
    std::optional<HandOff> received_;
};

}  // namespace pc
