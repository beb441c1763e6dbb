// Start-up of LIFEPLOT (error trap, "WBL.CNF", cursor, cell size, screen mode) and its loop
// over the set-up screen, the selection and the graph.
#include "lifeplot.h"
#include "pc/machine.h"

namespace lifeplot {

int run(pc::Machine& machine) {
    State state(machine);
    // The function keys of the virtual PC carry no texts and show no label line, so each one
    // already gives only its two-byte extended code.
    state.trap.step(step::read_config, [&] { state.config = tvx::read_wbl_cnf(machine); });
    machine.screen().show_cursor(false);
    state.cell = tvx::cell_size(state.config.DisplayType);
    tvx::prepare_screen(machine, state.config.DisplayType);
    for (;;) {
        setup_screen(state);
        if (selection_screens(state)) graph_screen(state);
    }
}

void start_menu(State& state) {
    state.trap.step(step::start_menu, [&] { state.machine.start_fresh("LIFEMENU"); });
    // start_fresh only returns by throwing; a trap that went on behind it leaves nothing to do.
    throw pc::ProgramExit{1};
}

}  // namespace lifeplot
