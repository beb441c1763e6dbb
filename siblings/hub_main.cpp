#include "pc/machine.h"
#include "siblings.h"
#include "tvx/frame.h"

namespace siblings {

int hub_main(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    stand_in_title(screen, "HUB-MAIN", "SUITE MENU");
    write_at(screen, 8, 10, "1) QUALITY MANAGER (KX-MAN)");
    write_at(screen, 9, 10, "2) WEIBULL MENU (LIFEMENU)");
    write_at(screen, 10, 10, "3) LEAVE TO THE SHELL");
    write_at(screen, 13, 10, "CHOICE: ");
    for (;;) {
        std::string key = tvx::WaitKey(machine);
        if (key == "1") try_start(machine, "KX-MAN");
        if (key == "2") try_start(machine, "LIFEMENU");
        if (key == "3" || key == std::string(1, pc::key::esc)) break;
    }
    screen.cls();
    return 0;
}

}  // namespace siblings
