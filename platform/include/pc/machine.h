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
#include "pc/keyboard.h"
#include "pc/printer.h"
#include "pc/programs.h"
#include "pc/screen.h"
#include "pc/settings.h"

namespace pc {

class Machine {
  public:
    Machine(std::string program, Settings settings, std::unique_ptr<Backend> backend);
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

    // The hand-off received at a chained start (nullopt at a fresh start).
    const std::optional<HandOff>& received() const { return received_; }
    // Takes over the hand-off of a chained start: adopts its open files and keeps the block.
    void take_over(HandOff block);

    // Replaces this program with `name` (fresh start). Returns only by throwing Failure
    // (53 when the program cannot be found, or the exec failed).
    [[noreturn]] void start_fresh(const std::string& name);
    // Chained start with `block`; the open random files stay open for the successor.
    [[noreturn]] void start_chained(const std::string& name, HandOff block);
    // Runs a command line through /bin/sh and waits; returns its exit status.
    int run_command(const std::string& line);

    // Writes the current screen to the transcript (headless).
    void dump();

  private:
    std::string program_;
    Settings settings_;
    std::unique_ptr<Backend> backend_;
    Faults faults_;
    Screen screen_;
    Keyboard keyboard_;
    Disk disk_;
    Printer printer_;
    Clock clock_;
    std::optional<HandOff> received_;
    // Replaces the process with `name`; with `block` a chained start, else a fresh one.
    [[noreturn]] void exec(const std::string& name, const HandOff* block);
};

}  // namespace pc
