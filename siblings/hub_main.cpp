#include "pc/machine.h"
#include "siblings.h"
#include "tvx/format.h"
#include "tvx/frame.h"

namespace siblings {

// The suite menu takes its choice as the suite's menus do: the item number, then Enter; F2
// leaves to the shell as item 3 does.
int hub_main(pc::Machine& machine) {
    pc::Screen& screen = machine.screen();
    stand_in_title(screen, "HUB-MAIN", "SUITE MENU");
    print_at(screen, 8, 10, "1) QUALITY MANAGER (KX-MAN)");
    print_at(screen, 9, 10, "2) WEIBULL MENU (LIFEMENU)");
    print_at(screen, 10, 10, "3) LEAVE TO THE SHELL");
    print_at(screen, 13, 10, "ENTER ITEM No. ");
    print_at(screen, 22, 10, "TYPE THE ITEM No. AND PRESS ENTER;  F2 \xDB LEAVES TO THE SHELL");
    for (;;) {
        tvx::BarResult entry = tvx::BarEntry(machine, 13, 25, 1);
        if (entry.KeyExit) {
            if (entry.KeyCode == pc::key::f2) break;
            continue;
        }
        const long item = tvx::round_half_even(tvx::entry_value(entry.EntryText));
        if (item == 1) try_start(machine, "KX-MAN");
        if (item == 2) try_start(machine, "LIFEMENU");
        if (item == 3) break;
    }
    screen.cls();
    return 0;
}

}  // namespace siblings
