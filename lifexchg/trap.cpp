// LIFEXCHG's error policy: the expected failures of a transfer go on unseen, device failures
// offer F10 and Esc, every other failure ends the program.
#include "trap.h"

#include "pc/error.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace lifexchg {

tvx::Decision ExchangeTrap::decide(const pc::Failure& failure, int step_id) {
    status_ = static_cast<float>(failure.number());
    // Tested before error_screen runs, because that call multiplies an expected mode by ten and
    // this check would then report the failure as shown.
    if (mode_ != 1.0f && mode_ != 2.0f) machine_.report().failure_shown(failure);
    status_ = static_cast<float>(error_screen(failure.number(), step_id));
    machine_.report().failure_over();
    if (status_ == 0.0f) return tvx::Decision::repeat;
    if (status_ == 2.0f) return tvx::Decision::go_on;
    // Code -1 matches none of these tests and falls through to the exit with status 1.
    if (status_ == 1.0f) machine_.start_fresh(escape_program_);
    machine_.disk().close_all();
    machine_.screen().cls();
    throw pc::ProgramExit{1};
}

int ExchangeTrap::error_screen(int number, int step_id) {
    if (mode_ == 1.0f || mode_ == 2.0f) {
        // Disarms the mode: 1 becomes 10, so a second failure gets the error screen unless the
        // mode is set again.
        mode_ *= 10.0f;
        return 2;
    }
    pc::Screen& screen = machine_.screen();
    screen.color(colours.c4, colours.c3);
    const char* device = tvx::device_failure_message(number);
    // Without a device message no repeat is offered: the key pressed returns -1, which ends the
    // program.
    if (device == nullptr) {
        tvx::print_at(screen, 25, 1, tvx::system_error_line(number, step_id));
        tvx::WaitKey(machine_);
        return -1;
    }
    tvx::print_at(screen, 25, 1,
                  std::string(device) + " CORRECT AND PRESS < F10 > to Continue,  <Esc> to Exit");
    // Keys other than Esc and F10 just wait again.
    for (;;) {
        std::string key = tvx::WaitKey(machine_);
        if (key == std::string(1, pc::key::esc)) return 1;
        if (key == pc::extended(pc::key::f10)) break;
    }
    tvx::print_at(screen, 25, 1, std::string(79, ' '));
    screen.color(colours.c1, colours.c2);
    return 0;
}

}  // namespace lifexchg
