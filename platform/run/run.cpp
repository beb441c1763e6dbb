// pc::run: settings → hand-off (chained start) → backend → machine → "--- start" → program
// body → dump and "--- exit" on every way out.
#include "pc/run.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "pc/headless_backend.h"
#include "pc/interrupt.h"
#include "pc/terminal_backend.h"
#include "pc/window_backend.h"

namespace pc {
namespace {

// The choice of backend. A new backend is one more case here and one more target in the run
// target's link list.
std::unique_ptr<Backend> make_backend(const Settings& settings, const std::string& program) {
    switch (settings.display) {
        case DisplayKind::headless:
            return make_headless_backend(settings, program);
        case DisplayKind::terminal:
            return make_terminal_backend(settings, program);
        case DisplayKind::window:
            return make_window_backend(settings, program);
    }
    throw std::invalid_argument("unknown display");
}

void write_error_line(const std::string& text) {
    std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void report(const std::string& program, const std::string& message) {
    write_error_line(program + ": " + message);
}

}  // namespace

int run(const std::string& program, int argc, char** argv, const std::function<int(Machine&)>& body,
        const HandOffCheck& check) {
    (void)argc;
    (void)argv;
    interrupt::set_program(program);
    interrupt::install_handlers();
    std::unique_ptr<Machine> machine;
    std::optional<HandOff> received;
    try {
        Settings settings = settings_from_environment(program_dir());
        if (!settings.handoff.empty()) received = take_handoff_file(settings.handoff, check);
        auto backend = make_backend(settings, program);
        machine = std::make_unique<Machine>(program, std::move(settings), std::move(backend));
    } catch (const std::invalid_argument& e) {
        report(program, e.what());
        return 2;
    } catch (const ProgramExit& e) {
        return e.status;
    } catch (const std::exception& e) {
        report(program, e.what());
        return 2;
    }
    Machine& m = *machine;
    if (received) m.take_over(std::move(*received));

    // A failure is reported on standard error after the backend is gone, so that a terminal
    // is back in its normal state and the message stays visible.
    int status = 0;
    bool dumped = false;
    std::string failure;
    try {
        m.backend().note("--- start program=" + program + (m.received() ? " chained" : " fresh"));
        status = body(m);
    } catch (const ProgramExit& e) {
        status = e.status;
        dumped = e.dumped;
    } catch (const Failure& f) {
        failure = "error " + std::to_string(f.number()) + ": " + f.what();
        status = 1;
    } catch (const std::exception& e) {
        failure = e.what();
        status = 1;
    } catch (...) {
        failure = "unexpected failure";
        status = 1;
    }
    try {
        if (!dumped) m.dump();
        m.backend().note("--- exit program=" + program + " status=" + std::to_string(status));
    } catch (const std::exception& e) {
        if (failure.empty()) failure = e.what();
    }
    // The suite returns to the shell: the host report's lines (the print jobs of the suite's
    // whole run, the last failure's host reason) go to standard error once the terminal is back.
    if (!failure.empty()) m.report().failed(failure);
    const std::vector<std::string> closing = m.report().closing_lines();
    machine.reset();
    for (const auto& line : closing) write_error_line(line);
    return status;
}

}  // namespace pc
