// The error trap. `step` runs a guarded step and hands every pc::Failure in it to the policy;
// the policy shows its line on row 25, waits, and says whether to run the step again or to go
// on behind it; every other way out (a fixed place, another program, the end) leaves by an
// exception. A failure inside the policy itself is not trapped again.
#include "tvx/trap.h"

#include "pc/error.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace tvx {
namespace {

// The device failures the reliability programs offer to repeat, with the device part of their
// message.
struct DeviceFailure {
    int number;
    const char* message;
};

// device_failure searches these rows front to back. A number missing here makes LifeTrap and
// ExchangeTrap end the program, so adding a row turns a fatal failure into one that F10 repeats.
constexpr DeviceFailure device_failures[] = {
    {pc::err::communication_overflow, "COMMUNICATION ERROR,"},
    {pc::err::device_timeout, "DEVICE ERROR,"},
    {pc::err::device_fault, "DEVICE ERROR,"},
    {pc::err::device_io, "DEVICE I/O ERROR,"},
    {pc::err::device_unavailable, "DEVICE NOT FOUND,"},
    {pc::err::disk_media, "DISK ERROR,"},
    {pc::err::disk_not_ready, "DISK NOT READY,"},
    {pc::err::permission_denied, "DISK WRITE PROTECT,"},
    {pc::err::out_of_paper, "OUT OF PAPER,"},
};

// The fatal line; any key, then the program ends with status 1.
[[noreturn]] void fatal(pc::Machine& machine, const pc::Failure& failure, int step_id) {
    // The line is on the screen before the report is told and the key is awaited, so the user can
    // read it for as long as needed.
    print_at(machine.screen(), 25, 1, system_error_line(failure.number(), step_id));
    machine.report().failure_shown(failure);
    WaitKey(machine);
    throw pc::ProgramExit{1};
}

}  // namespace

const char* device_failure_message(int number) {
    for (const auto& failure : device_failures)
        if (failure.number == number) return failure.message;
    return nullptr;
}

// Both numbers pass through float, which holds whole numbers exactly up to 16,777,216. The step id
// is what the user reads behind LINE #.
std::string system_error_line(int number, int step_id) {
    return "SYSTEM ERROR # " + printed(static_cast<float>(number)) + " AT LINE # " +
           printed(static_cast<float>(step_id)) + ".  PRESS ANY KEY TO EXIT.";
}

// Decision::repeat simply falls out of the catch block into the next turn, with no limit on the
// number of turns. The body then starts from its first statement, so it must bear having been half
// done: read_wbl_cnf, for example, closes its file before it lets a failure through.
void ErrorTrap::step(StepId id, const std::function<void()>& body) {
    const int step_id = id.value;
    for (;;) {
        try {
            body();
            return;
        } catch (const pc::Failure& failure) {
            // rule_, when set, has the first say. If it gives a decision, decide does not run, so
            // neither its message nor its report happens; an empty optional leaves the failure to
            // decide.
            std::optional<Decision> decision;
            if (rule_) decision = rule_(failure, step_id);
            if (!decision) decision = decide(failure, step_id);
            if (*decision == Decision::go_on) return;
        }
    }
}

Decision LifeTrap::decide(const pc::Failure& failure, int step_id) {
    const char* device = device_failure_message(failure.number());
    if (device == nullptr) fatal(machine_, failure, step_id);
    print_at(machine_.screen(), 25, 1, std::string(device) + " CORRECT AND PRESS <F10>");
    machine_.report().failure_shown(failure);
    while (WaitExtendedKey(machine_) != pc::key::f10) {
    }
    machine_.report().failure_over();
    print_at(machine_.screen(), 25, 1, std::string(75, ' '));
    return Decision::repeat;
}

}  // namespace tvx
