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
// message ("DEVICE ERROR,"). Every other failure is fatal.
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

// The failure's entry, or nullptr when it is not a device failure.
const DeviceFailure* device_failure(int n) {
    for (const auto& failure : device_failures)
        if (failure.number == n) return &failure;
    return nullptr;
}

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

// The answer is repeat or an exception, never go_on: a step under this policy either finishes or
// the program ends.
Decision LifeTrap::decide(const pc::Failure& failure, int step_id) {
    const DeviceFailure* device = device_failure(failure.number());
    // fatal does not return, so device can be used without a test from here on.
    if (device == nullptr) fatal(machine_, failure, step_id);
    print_at(machine_.screen(), 25, 1, std::string(device->message) + " CORRECT AND PRESS <F10>");
    machine_.report().failure_shown(failure);
    // Every key but F10 is ignored, and there is no key for giving up.
    while (WaitExtendedKey(machine_) != pc::key::f10) {
    }
    machine_.report().failure_over();
    // The longest message, COMMUNICATION ERROR with its legend, takes 44 columns, so 75 blanks
    // wipe any of them.
    print_at(machine_.screen(), 25, 1, std::string(75, ' '));
    return Decision::repeat;
}

// status_ first holds the failure number and then the answer of error_screen: 0 repeats the step,
// 2 goes on behind it, 1 starts escape_program_, and -1 closes the files, clears the screen and
// ends with status 1.
Decision ExchangeTrap::decide(const pc::Failure& failure, int step_id) {
    status_ = static_cast<float>(failure.number());
    // This test must come before error_screen, which changes mode_ from 1 to 10 or from 2 to 20;
    // made afterwards, it would report a failure that is passed over without a message.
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
    // A mode_ of 1 or 2 lets one failure pass unseen. Multiplying by ten uses that up and leaves a
    // trace: after 10 or 20 the next failure gets the full message, unless mode_ has been set
    // anew.
    if (mode_ == 1.0f || mode_ == 2.0f) {
        mode_ *= 10.0f;
        return 2;
    }
    pc::Screen& screen = machine_.screen();
    screen.color(message_foreground, message_background);
    const DeviceFailure* device = device_failure(number);
    if (device == nullptr) {
        print_at(screen, 25, 1, system_error_line(number, step_id));
        WaitKey(machine_);
        return -1;
    }
    print_at(
        screen, 25, 1,
        std::string(device->message) + " CORRECT AND PRESS < F10 > to Continue,  <Esc> to Exit");
    for (;;) {
        // A plain key arrives as one character and a function key as its extended code, hence the
        // two kinds of comparison. Other keys leave the message standing.
        std::string key = WaitKey(machine_);
        if (key == std::string(1, pc::key::esc)) return 1;
        if (key == pc::extended(pc::key::f10)) break;
    }
    // The longest message here takes 74 columns; 79 blanks cover it and stop short of column 80.
    print_at(screen, 25, 1, std::string(79, ' '));
    screen.color(normal_foreground, normal_background);
    return 0;
}

}  // namespace tvx

namespace tvx {
namespace {

// For these numbers the step can be run again with F10. For any other, ShortrunTrap shows the
// line, takes one key and ends the program, unless its context_ says otherwise.
bool shortrun_recoverable(int n) {
    switch (n) {
        case 53:
        case 24:
        case 25:
        case 27:
        case 57:
        case 64:
        case 68:
        case 69:
        case 70:
        case 71:
        case 72:
        case 76:
            return true;
        default:
            return false;
    }
}

// The errors whose line offers F10 in its legend (53 and 27 accept F10 too, unannounced).
bool shortrun_f10_legend(int n) {
    return shortrun_recoverable(n) && n != 53 && n != 27;
}

// The -1 comes from shortrun_error_line, which has already written its own text for the set-up
// file and wants nothing added.
std::string shortrun_device_message(int n) {
    switch (n) {
        case 0:
        case -1:
            return "";
        case 69:
            return "COMMUNICATION ERROR,";
        case 24:
        case 25:
        case 57:
        case 68:
            return "DEVICE ERROR,";
        case 71:
            return "DISK NOT READY,";
        case 70:
            return "DISK WRITE PROTECT,";
        case 27:
            return "OUT OF PAPER,";
        case 64:
            return "BAD FILE/DIRECTORY NAME,";
        case 76:
            return "PATH NOT FOUND,";
        default:
            // Recoverable numbers without a text of their own, 53 and 72, end here too, as does
            // every number that is not recoverable.
            return format_template("System error ## occured, ", {static_cast<double>(n)});
    }
}

}  // namespace

// With setup_file the real number is replaced by -1, which adds no device text and, not being
// recoverable, selects the legend with Esc alone. Without it, 71 gives "DISK NOT READY, <F10>
// CONTINUE, <esc> QUIT TO DOS".
std::string shortrun_error_line(int number, bool setup_file) {
    std::string line;
    if (setup_file) {
        line = "Set up file not found or invalid.";
        number = -1;
    }
    line += shortrun_device_message(number);
    line +=
        shortrun_f10_legend(number) ? " <F10> CONTINUE, <esc> QUIT TO DOS" : "   <esc> Quit to DOS";
    return line;
}

Decision ShortrunTrap::decide(const pc::Failure& failure, int) {
    action_ = static_cast<float>(failure.number());
    // An expected failure (a directory that exists already) is no failure to report.
    if (context_ != 1.0f) machine_.report().failure_shown(failure);
    const int decision = error_screen(failure.number());
    machine_.report().failure_over();
    action_ = static_cast<float>(decision);
    if (decision == 0) return Decision::repeat;
    if (decision == 2) return Decision::go_on;
    machine_.disk().close_all();
    machine_.screen().cls();
    // Leaving with Esc counts as a normal end with status 0; status 1 is kept for a failure that
    // could not be repeated.
    throw pc::ProgramExit{fatal_shown_ ? 1 : 0};
}

int ShortrunTrap::error_screen(int number) {
    // Unlike the mode_ of ExchangeTrap, context_ stays at 1, so further failures pass as well
    // until it is changed elsewhere.
    if (context_ == 1.0f) return 2;
    const bool setup_file = context_ == 2.0f;
    pc::Screen& screen = machine_.screen();
    // A set-up file failure skips this test: whatever its number, it gets the key loop below and
    // can be repeated with F10.
    if (!setup_file && !shortrun_recoverable(number)) {
        screen.locate(25, 3);
        screen.print(shortrun_error_line(number, false));
        WaitKey(machine_);
        fatal_shown_ = true;
        return -1;
    }
    const bool colour = display_ == Display::colour;
    if (colour) screen.color(message_foreground, message_background);
    screen.locate(25, 3);
    screen.print(shortrun_error_line(number, setup_file));
    // Cleared once the line is shown, so if the repeated step fails again, that failure is judged
    // by its own number.
    if (setup_file) context_ = 0;
    for (;;) {
        const std::string key = WaitKey(machine_);
        if (key == std::string(1, pc::key::esc)) return -1;
        if (key == pc::extended(pc::key::f10)) break;
    }
    // The run covers columns 3 to 79 (3 + 77 - 1) and with them the message. The single character
    // at column 48 must be printed after it, or the run would overwrite it.
    screen.locate(25, 3);
    screen.print(std::string(77, static_cast<char>(205)));
    screen.locate(25, 48);
    screen.print(std::string(1, static_cast<char>(202)));
    // Without colour none was set above, so there is none to put back.
    if (!colour) return 0;
    if (colour_scheme_ == "M")
        screen.color(7, 0);
    else
        screen.color(normal_foreground, normal_background);
    return 0;
}

}  // namespace tvx

namespace tvx {
namespace {

// An empty result means that the failure is not a device failure; gauge_device_line passes it on
// and GaugeTrap::decide then ends the program.
std::string gauge_device_message(int n) {
    switch (n) {
        case pc::err::communication_overflow:
            return "COMMUNICATION ERROR,";
        case pc::err::device_timeout:
        case pc::err::device_fault:
        case pc::err::device_io:
        case pc::err::device_unavailable:
            return "DEVICE ERROR,";
        case pc::err::permission_denied:
        case pc::err::disk_not_ready:
        case pc::err::disk_media:
            return "DISK ERROR,";
        case pc::err::out_of_paper:
            return "OUT OF PAPER,";
        default:
            return "";
    }
}

}  // namespace

std::string gauge_device_line(int number) {
    const std::string message = gauge_device_message(number);
    if (message.empty()) return "";
    return message + " CORRECT AND PRESS <F10>  or  <F2> EXIT                         ";
}

void GaugeTrap::message_colours() {
    if (display_type_ == "C") machine_.screen().color(colours_.c4, colours_.c3);
}

void GaugeTrap::normal_colours() {
    if (display_type_ == "C") machine_.screen().color(colours_.c1, colours_.c2);
}

// Does not return: F10 clears the screen and ends the program with status 1; it does not repeat
// the step.
void GaugeTrap::disk_full(const pc::Failure& failure) {
    pc::Screen& screen = machine_.screen();
    message_colours();
    screen.locate(25, 3);
    screen.print("DATA DISK IS FULL. <F10> TO CONTINUE.");
    machine_.report().failure_shown(failure);
    while (WaitKey(machine_) != pc::extended(pc::key::f10)) {
    }
    screen.cls();
    throw pc::ProgramExit{1};
}

Decision GaugeTrap::decide(const pc::Failure& failure, int step_id) {
    const int number = failure.number();
    // Tested before ExpectedFailure, so a full disk or too many files ends the program even where
    // a failure is expected.
    if (number == pc::err::disk_full || number == pc::err::too_many_files) disk_full(failure);
    // Nothing is shown or reported. go_on makes step return as if its body had finished, so the
    // code behind the step has to look at Status to learn that it failed.
    if (marks_.ExpectedFailure == 1) {
        marks_.Status = 5;
        marks_.ProblemRow = char_number_;
        return Decision::go_on;
    }
    pc::Screen& screen = machine_.screen();
    const std::string device = gauge_device_line(number);
    message_colours();
    screen.locate(25, 3);
    if (device.empty()) {
        screen.print(system_error_line(number, step_id));
        machine_.report().failure_shown(failure);
        WaitKey(machine_);
        normal_colours();
        throw pc::ProgramExit{1};
    }
    screen.print(device);
    machine_.report().failure_shown(failure);
    for (;;) {
        const std::string key = WaitKey(machine_);
        // Colours and report are put in order first, because the jump leaves step by an exception
        // and nothing below runs.
        if (key == pc::extended(pc::key::f2)) {
            machine_.report().failure_over();
            normal_colours();
            throw TrapJump{exit_place};
        }
        if (key == pc::extended(pc::key::f10)) break;
    }
    machine_.report().failure_over();
    screen.locate(25, 3);
    screen.print(std::string(77, static_cast<char>(205)));
    normal_colours();
    return Decision::repeat;
}

}  // namespace tvx
