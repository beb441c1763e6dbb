// SHORTRUN's error policy: the expected directory failure goes on unseen, the set-up file and
// the recoverable errors offer F10 and Esc, every other error ends the program at any key.
#include "trap.h"

#include "pc/error.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/glyphs.h"

namespace shortrun {
namespace {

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
    // Errors 53 and 27 get the Esc-only legend, yet error_screen still takes F10 for them.
    return shortrun_recoverable(n) && n != 53 && n != 27;
}

// Recoverable 53 and 72 have no case here, so they take the numbered default, as in "System error
// 72 occured, ".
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
            return tvx::format_template("System error ## occured, ", {static_cast<double>(n)});
    }
}

}  // namespace

std::string shortrun_error_line(int number, bool setup_file) {
    std::string line;
    if (setup_file) {
        line = "Set up file not found or invalid.";
        // With -1 the device message is empty and the legend is the Esc-only one, whatever error
        // was raised.
        number = -1;
    }
    line += shortrun_device_message(number);
    line +=
        shortrun_f10_legend(number) ? " <F10> CONTINUE, <esc> QUIT TO DOS" : "   <esc> Quit to DOS";
    return line;
}

tvx::Decision ShortrunTrap::decide(const pc::Failure& failure, int) {
    // The number stands in action_ while the error screen waits; the decision code then overwrites
    // it.
    action_ = static_cast<float>(failure.number());
    // An expected failure (a directory that exists already) is no failure to report.
    if (context_ != 1.0f) machine_.report().failure_shown(failure);
    const int decision = error_screen(failure.number());
    machine_.report().failure_over();
    action_ = static_cast<float>(decision);
    if (decision == 0) return tvx::Decision::repeat;
    if (decision == 2) return tvx::Decision::go_on;
    // Only -1 gets here. The exit status is 1 after the any-key line and 0 after Esc.
    machine_.disk().close_all();
    machine_.screen().cls();
    throw pc::ProgramExit{fatal_shown_ ? 1 : 0};
}

int ShortrunTrap::error_screen(int number) {
    if (context_ == 1.0f) return 2;
    // Read before context_ is cleared below, because the line printed still depends on it.
    const bool setup_file = context_ == 2.0f;
    pc::Screen& screen = machine_.screen();
    if (!setup_file && !shortrun_recoverable(number)) {
        screen.locate(25, 3);
        screen.print(shortrun_error_line(number, false));
        tvx::WaitKey(machine_);
        fatal_shown_ = true;
        return -1;
    }
    const bool colour = display_ == tvx::Display::colour;
    if (colour) screen.color(colours.c4, colours.c3);
    screen.locate(25, 3);
    screen.print(shortrun_error_line(number, setup_file));
    // context_ is a reference, so the caller's value is cleared too. If the step is repeated and
    // fails again with the context still 0, the error number decides: 53 offers F10 again, while
    // 62 ends the program.
    if (setup_file) context_ = 0;
    // Keys other than Esc and F10 are ignored, and the line stays up.
    for (;;) {
        const std::string key = tvx::WaitKey(machine_);
        if (key == std::string(1, pc::key::esc)) return -1;
        if (key == pc::extended(pc::key::f10)) break;
    }
    // From column 3, 77 characters reach column 79 and cover the whole message; the tee at column
    // 48 must follow, or the line would overwrite it.
    screen.locate(25, 3);
    screen.print(std::string(77, tvx::glyph::double_horizontal));
    screen.locate(25, 48);
    screen.print(std::string(1, tvx::glyph::tee_up));
    // Without a colour display the colours were never changed, so there is nothing to restore.
    if (!colour) return 0;
    if (colour_scheme_ == "M")
        screen.color(7, 0);
    else
        screen.color(colours.c1, colours.c2);
    return 0;
}

}  // namespace shortrun
