// GAUGEIMP's error policy: a full disk ends the program, an expected failure sets the status,
// device failures offer F10 and F2, every other failure ends the program at any key.
#include "trap.h"

#include "pc/error.h"
#include "pc/machine.h"
#include "tvx/frame.h"
#include "tvx/glyphs.h"

namespace gaugeimp {
namespace {

// The numbers grouped here are the ones that offer a retry. The empty default is a signal, not a
// text: it makes gauge_device_line return "" and decide take the fatal branch.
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

// An empty message is passed on bare, without the key prompt, because decide tests the whole line
// for emptiness. The trailing blanks overwrite what row 25 showed behind the text.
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

// Leaves only by the throw, and decide relies on that: it has no return of its own behind this
// call. Keys other than F10 are swallowed by the loop.
void GaugeTrap::disk_full(const pc::Failure& failure) {
    pc::Screen& screen = machine_.screen();
    message_colours();
    screen.locate(25, 3);
    screen.print("DATA DISK IS FULL. <F10> TO CONTINUE.");
    machine_.report().failure_shown(failure);
    while (tvx::WaitKey(machine_) != pc::extended(pc::key::f10)) {
    }
    screen.cls();
    throw pc::ProgramExit{1};
}

tvx::Decision GaugeTrap::decide(const pc::Failure& failure, int step_id) {
    const int number = failure.number();
    // Tested before the expected-failure flag, so a full disk ends the program even while a
    // missing file would be tolerated.
    if (number == pc::err::disk_full || number == pc::err::too_many_files) disk_full(failure);
    if (marks_.ExpectedFailure == 1) {
        marks_.Status = 5;
        // char_number_ is a reference, so this is the characteristic current at the moment of the
        // failure, not at the trap's construction.
        marks_.ProblemRow = char_number_;
        return tvx::Decision::go_on;
    }
    pc::Screen& screen = machine_.screen();
    const std::string device = gauge_device_line(number);
    message_colours();
    screen.locate(25, 3);
    if (device.empty()) {
        screen.print(tvx::system_error_line(number, step_id));
        machine_.report().failure_shown(failure);
        tvx::WaitKey(machine_);
        normal_colours();
        throw pc::ProgramExit{1};
    }
    screen.print(device);
    machine_.report().failure_shown(failure);
    // Only F2 and F10 leave this loop. Both paths call failure_over and restore the normal colours
    // before control goes back.
    for (;;) {
        const std::string key = tvx::WaitKey(machine_);
        if (key == pc::extended(pc::key::f2)) {
            machine_.report().failure_over();
            normal_colours();
            throw tvx::TrapJump{exit_place};
        }
        if (key == pc::extended(pc::key::f10)) break;
    }
    machine_.report().failure_over();
    screen.locate(25, 3);
    // 77 glyphs from column 3 end at column 79, which replaces the message with the frame line
    // before the step is repeated.
    screen.print(std::string(77, tvx::glyph::double_horizontal));
    normal_colours();
    return tvx::Decision::repeat;
}

}  // namespace gaugeimp
