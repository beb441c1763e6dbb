// The machine: its parts wired to one backend and one launcher.
#include "pc/machine.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace pc {
namespace {

std::string descriptor_path(int fd) {
    char buf[4096];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n <= 0 ? std::string{} : std::string(buf, static_cast<std::size_t>(n));
}

// A launcher's start never returns; one that does is a broken launcher, not a failure of the
// program, and ends it.
[[noreturn]] void launcher_returned() {
    throw std::logic_error("the launcher returned from a program start");
}

}  // namespace

Machine::Machine(std::string program, Settings settings, std::unique_ptr<Backend> backend,
                 std::unique_ptr<Launcher> launcher)
    : program_(std::move(program)),
      settings_(std::move(settings)),
      backend_(std::move(backend)),
      launcher_(launcher ? std::move(launcher) : make_exec_launcher()),
      faults_(Faults::parse(settings_.faults)),
      report_(*backend_, program_, settings_.printer, settings_.jobs, settings_.failure),
      screen_(nullptr),
      keyboard_(*backend_, screen_),
      disk_(settings_, faults_),
      printer_(settings_.printer, faults_, settings_.print_colours),
      clock_(settings_.clock) {
    keyboard_.set_locks(LockState{settings_.locks});
    printer_.report_to(report_);
    disk_.on_lock_wait([this](const std::string& folder) { report_.lock_wait(folder); });
    // The report is this program's now; a command it runs must not take it for its own.
    ::unsetenv("TALVEX_JOBS");
    ::unsetenv("TALVEX_FAILURE");
}

Machine::~Machine() = default;

void Machine::take_over(HandOff block) {
    for (const auto& f : block.files) disk_.adopt_random(f[0], f[1], f[2], descriptor_path(f[1]));
    received_ = std::move(block);
}

void Machine::dump() {
    backend_->dump(screen_);
}

void Machine::start_fresh(const std::string& name) {
    faults_.count(FaultOp::exec);
    launcher_->start(*this, name, nullptr);
    launcher_returned();
}

void Machine::start_chained(const std::string& name, HandOff block) {
    faults_.count(FaultOp::exec);
    launcher_->start(*this, name, &block);
    launcher_returned();
}

int Machine::run_command(const std::string& line) {
    faults_.count(FaultOp::command);
    return launcher_->run_command(*this, line);
}

}  // namespace pc
