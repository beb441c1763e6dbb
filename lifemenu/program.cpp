// Start-up of LIFEMENU ("WBL.CNF", cursor, screen mode), then the menu, which ends only by
// starting another program.
#include "lifemenu.h"
#include "pc/machine.h"
#include "tvx/journal.h"

namespace lifemenu {

int run(pc::Machine& machine) {
    State state(machine);  // installs the trap with the menu's own rule for the data directory
    state.config = tvx::start_reliability(machine, state.trap, Step::read_config);
    state.trap.step(Step::roll_back,
                    [&] { tvx::roll_back(machine.disk(), state.config.DataPath); });
    menu_screen(state);
    item_entry(state);
}

void start_program(State& state, const std::string& name) {
    // A program that cannot be started is a failure for the trap, which ends LIFEMENU.
    state.trap.step(Step::start_program, [&] { state.machine.start_fresh(name); });
    throw pc::ProgramExit{1};  // only reached if the trap let the failed start go on
}

}  // namespace lifemenu
