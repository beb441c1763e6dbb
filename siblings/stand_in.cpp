/*
 * Sets up the text screen with a title line and starts other programs afresh; a start that fails
 * becomes a message on row 25 and control returns to the caller.
 */
#include "pc/machine.h"
#include "siblings.h"

namespace siblings {

void stand_in_title(pc::Screen& screen, std::string_view name, std::string_view role) {
    screen.set_mode(pc::Mode::text80);
    screen.color(7, 0);
    screen.cls();
    screen.show_cursor(false);
    print_at(screen, 2, 3, std::string(name) + "  -  " + std::string(role) + "  (STAND-IN)");
}

void try_start(pc::Machine& machine, const std::string& name) {
    try {
        machine.start_fresh(name);
    } catch (const pc::Failure&) {
        print_at(machine.screen(), 25, 3, "CANNOT START " + name + ": PROGRAM NOT FOUND");
    }
}

}  // namespace siblings
