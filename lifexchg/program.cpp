// Start-up of LIFEXCHG ("WBL.CNF"), its loop over the part prompt, the study prompt and the
// transfer menu, and the helpers its screens share.
#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/journal.h"
#include "tvx/print_at.h"
#include "tvx/wbl_cnf.h"

namespace lifexchg {

// The trap works on these two fields of the State, so they have to stay declared before it in the
// struct: members are initialised in declaration order.
State::State(pc::Machine& m)
    : machine(m), trap(m, ExpectedFailureMode, TransferStatus, menu_program) {}

void normal_colours(State& s) {
    s.machine.screen().color(ExchangeTrap::colours.c1, ExchangeTrap::colours.c2);
}
void message_colours(State& s) {
    s.machine.screen().color(ExchangeTrap::colours.c4, ExchangeTrap::colours.c3);
}

tvx::BarResult bar(State& s, int row, int column, int width) {
    return tvx::BarEntry(s.machine, row, column, width, tvx::KeyboardStep::leave_locks);
}

// An exact half goes to the even neighbour, so an entry of 2.5 counts as 2.
long whole_value(const std::string& text) {
    return tvx::round_half_even(tvx::entry_value(text));
}

std::string numbered(const char* tmpl, long value) {
    return tvx::format_template(tmpl, {static_cast<double>(value)});
}

// Loops over part prompt, study prompt and transfer menu, with ExchangePrompt set before each
// ExchangeFrame because the frame picks its prompt line from it.
int run(pc::Machine& machine) {
    State s(machine);
    normal_colours(s);
    // Has to come first, as the roll-back below needs DataPath to find the journal.
    s.trap.step(Step::read_config, [&] { s.DataPath = tvx::read_wbl_cnf(machine).DataPath; });
    // An import that was stopped half-way is undone before the library is read.
    s.trap.step(Step::roll_back, [&] { tvx::roll_back(machine.disk(), s.DataPath); });
    for (;;) {
        s.ExchangePrompt = 20;
        ExchangeFrame(s);
        SelectPart(s);
        if (s.last_key == pc::key::f2) {
            machine.screen().cls();
            s.trap.step(Step::start_menu, [&] { machine.start_fresh(menu_program); });
        }
        // A part with another format letter is refused before any study is asked for, and the loop
        // starts again at the part prompt.
        if (s.FormatLetter != 'T') {
            message_colours(s);
            tvx::print_at(s.machine.screen(), 17, 2,
                          "Selected Part Cannot be used.  Any key to Continue");
            tvx::WaitKey(machine);
            normal_colours(s);
            continue;
        }
        s.ExchangePrompt = 30;
        ExchangeFrame(s);
        SelectStudy(s);
        // F2 at the study prompt skips the menu; either way the loop returns to the part prompt.
        if (s.last_key != pc::key::f2) ExchangeMenu(s);
    }
}

}  // namespace lifexchg
