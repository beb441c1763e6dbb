// The error trap. `step` runs a guarded step and hands every pc::Failure in it to the policy;
// the policy shows its line on row 25, waits, and says whether to run the step again or to go
// on behind it; every other way out (a fixed place, another program, the end) leaves by an
// exception. A failure inside the policy itself is not trapped again.
#include "tvx/trap.h"

#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"

namespace tvx {
namespace {

bool device_failure(int n) {
    switch (n) {
        case 24:
        case 25:
        case 27:
        case 57:
        case 68:
        case 69:
        case 70:
        case 71:
        case 72:
            return true;
        default:
            return false;
    }
}

// The device part of the reliability programs' messages ("DEVICE ERROR,").
std::string device_message(int n) {
    switch (n) {
        case 69:
            return "COMMUNICATION ERROR,";
        case 24:
        case 25:
            return "DEVICE ERROR,";
        case 57:
            return "DEVICE I/O ERROR,";
        case 68:
            return "DEVICE NOT FOUND,";
        case 72:
            return "DISK ERROR,";
        case 71:
            return "DISK NOT READY,";
        case 70:
            return "DISK WRITE PROTECT,";
        case 27:
            return "OUT OF PAPER,";
        default:
            return "";
    }
}

void write_row25(pc::Screen& screen, const std::string& text) {
    screen.locate(25, 1);
    screen.print(text);
}

// The fatal line; any key, then the program ends with status 1.
[[noreturn]] void fatal(pc::Machine& machine, const pc::Failure& failure, int step_id) {
    write_row25(machine.screen(), system_error_line(failure.number(), step_id));
    machine.report().failure_shown(failure);
    WaitKey(machine);
    throw pc::ProgramExit{1};
}

}  // namespace

std::string system_error_line(int number, int step_id) {
    return "SYSTEM ERROR # " + printed(static_cast<float>(number)) + " AT LINE # " +
           printed(static_cast<float>(step_id)) + ".  PRESS ANY KEY TO EXIT.";
}

void ErrorTrap::step(StepId id, const std::function<void()>& body) {
    const int step_id = id.value;
    for (;;) {
        try {
            body();
            return;
        } catch (const pc::Failure& failure) {
            std::optional<Decision> decision;
            if (rule_) decision = rule_(failure, step_id);
            if (!decision) decision = decide(failure, step_id);
            if (*decision == Decision::go_on) return;
        }
    }
}

Decision LifeTrap::decide(const pc::Failure& failure, int step_id) {
    const int n = failure.number();
    if (!device_failure(n)) fatal(machine_, failure, step_id);
    write_row25(machine_.screen(), device_message(n) + " CORRECT AND PRESS <F10>");
    machine_.report().failure_shown(failure);
    while (WaitExtendedKey(machine_) != pc::key::f10) {
    }
    machine_.report().failure_over();
    write_row25(machine_.screen(), std::string(75, ' '));
    return Decision::repeat;
}

Decision ExchangeTrap::decide(const pc::Failure& failure, int step_id) {
    status_ = static_cast<float>(failure.number());
    if (mode_ != 1.0f && mode_ != 2.0f) machine_.report().failure_shown(failure);
    status_ = static_cast<float>(error_screen(failure.number(), step_id));
    machine_.report().failure_over();
    if (status_ == 0.0f) return Decision::repeat;
    if (status_ == 2.0f) return Decision::go_on;
    if (status_ == 1.0f) machine_.start_fresh(escape_program_);
    machine_.disk().close_all();
    machine_.screen().cls();
    throw pc::ProgramExit{1};
}

int ExchangeTrap::error_screen(int number, int step_id) {
    if (mode_ == 1.0f || mode_ == 2.0f) {
        mode_ *= 10.0f;
        return 2;
    }
    pc::Screen& screen = machine_.screen();
    screen.color(message_foreground, message_background);
    if (!device_failure(number)) {
        write_row25(screen, system_error_line(number, step_id));
        WaitKey(machine_);
        return -1;
    }
    write_row25(screen,
                device_message(number) + " CORRECT AND PRESS < F10 > to Continue,  <Esc> to Exit");
    for (;;) {
        std::string key = WaitKey(machine_);
        if (key == std::string(1, pc::key::esc)) return 1;
        if (key == pc::extended(pc::key::f10)) break;
    }
    write_row25(screen, std::string(79, ' '));
    screen.color(normal_foreground, normal_background);
    return 0;
}

}  // namespace tvx
