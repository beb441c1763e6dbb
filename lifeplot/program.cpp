// Start-up of LIFEPLOT ("WBL.CNF", cursor, screen mode) and its loop
// over the set-up screen, the selection and the graph.
#include "lifeplot.h"
#include "pc/machine.h"
#include "tvx/journal.h"

namespace lifeplot {

int run(pc::Machine& machine) {
    State state(machine);
    state.config = tvx::start_reliability(machine, state.trap, Step::read_config);
    // An import that was stopped half-way is undone before the library is read.
    state.trap.step(Step::roll_back,
                    [&] { tvx::roll_back(machine.disk(), state.config.DataPath); });
    for (;;) {
        setup_screen(state);
        if (selection_screens(state)) graph_screen(state);
    }
}

void start_menu(State& state) {
    state.trap.step(Step::start_menu, [&] { state.machine.start_fresh("LIFEMENU"); });
    // start_fresh only returns by throwing; a trap that went on behind it leaves nothing to do.
    throw pc::ProgramExit{1};
}

}  // namespace lifeplot
