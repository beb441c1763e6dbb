// Start-up of LIFEMENU: error trap, function keys, "WBL.CNF", cursor, cell size, screen mode,
// then the menu, which ends only by starting another program.
#include "lifemenu.h"
#include "pc/machine.h"

namespace lifemenu {

int run(pc::Machine& machine) {
    State state(machine);  // installs the trap with the menu's own rule for the data directory
    // The function keys of the virtual PC carry no texts and show no label line, so each one
    // already gives only its two-byte extended code.
    state.trap.step(step::read_config, [&] { state.config = tvx::read_wbl_cnf(machine); });
    machine.screen().show_cursor(false);
    state.cell = tvx::cell_size(state.config.DisplayType);
    tvx::prepare_screen(machine, state.config.DisplayType);
    menu_screen(state);
    item_entry(state);
}

}  // namespace lifemenu
