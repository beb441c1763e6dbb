// The virtual PC one program owns: screen, keyboard, disk, printer, clock, program starts and
// fault injection, behind one presentation backend chosen at start.
//
// A program's main.cpp is one line:  return pc::run("LIFEMENU", argc, argv, lifemenu::main);
// `run` reads the settings, builds the machine and the backend, takes over a hand-off at a
// chained start, writes "--- start program=NAME fresh|chained", calls the body, and on every
// way out writes a dump and "--- exit program=NAME status=N" and restores the terminal.
#pragma once

#include <functional>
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
    friend int run(const std::string&, int, char**, const std::function<int(Machine&)>&);
    // Replaces the process with `name`; with `block` a chained start, else a fresh one.
    [[noreturn]] void exec(const std::string& name, const HandOff* block);
};

// Runs a program body on a new machine; returns the process exit status (0 normal end, 1 fatal
// failure, 2 bad key script / setting / hand-off file, 3 key script exhausted).
int run(const std::string& program, int argc, char** argv,
        const std::function<int(Machine&)>& body);

}  // namespace pc
