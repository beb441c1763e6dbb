// Start-up of GAUGEIMP (the hand-off block, the lock keys, the screen by DisplayType), the run
// over the set-up screen, the reading and the saving, and the hand-over to KX-ENT.
#include <optional>

#include "gaugeimp.h"
#include "pc/machine.h"
#include "tvx/display.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace gaugeimp {
namespace {

// KX-ENT missing at the hand-over: its name, the notice, any key, and the end.
std::optional<tvx::Decision> data_entry_rule(pc::Machine& machine, const pc::Failure& failure,
                                             int step_id) {
    if (step_id != static_cast<int>(Step::start_data_entry) ||
        failure.number() != pc::err::file_not_found)
        return std::nullopt;
    pc::Screen& screen = machine.screen();
    screen.cls();
    tvx::print_at(screen, 1, 1, "KX-ENT");
    tvx::print_at(screen, 13, 20, "UNABLE TO FIND PROGRAM FILE.");
    tvx::print_at(screen, 14, 20, "ANY KEY TO EXIT.");
    machine.report().failure_shown(failure);
    tvx::WaitKey(machine);
    screen.cls();
    throw pc::ProgramExit{1};
}

// A block that names a study of the database: volume, kind, product, study and a
// characteristic count the study records can hold.
bool names_a_study(const tvx::HandOffBlock& b) {
    const bool volume = b.Volume.size() == 1 && b.Volume[0] >= 'A' && b.Volume[0] <= 'J';
    const bool kind = b.DatabaseKind == "CTL" || b.DatabaseKind == "MVG";
    const bool chars = b.CharCount >= 1 && b.CharCount <= tvx::max_characteristics;
    return volume && kind && chars && b.ItemNumber >= 1 && b.StudyNumber >= 1;
}

void start(State& s) {
    if (s.machine.received()) s.block = tvx::read_handoff_block(*s.machine.received());
    s.char_count = names_a_study(s.block) ? s.block.CharCount : 0;
    s.machine.keyboard().set_locks({});
    pc::Screen& screen = s.machine.screen();
    screen.set_mode(tvx::text_mode(tvx::decode_display(s.block.DisplayType)));
    screen.show_cursor(false);
    if (s.block.ColourScheme == "M") s.colours = {7, 0, 0, 7};
    screen.show_cursor(true);
    screen.set_cursor_shape(0, 13);
}

[[noreturn]] void hand_over(State& s) {
    for (;;) {
        try {
            pc::Screen& screen = s.machine.screen();
            screen.cls();
            tvx::print_at(screen, 14, 35, "PLEASE WAIT");
            tvx::print_at(screen, 12, 20, "        LOADING DATA ENTRY PROGRAM      ");
            s.trap.step(Step::close_files, [&] { s.machine.disk().close_all(); });
            s.block.ReturnCode = 1;
            s.trap.step(Step::start_data_entry, [&] {
                s.machine.start_chained("KX-ENT", tvx::write_handoff_block(s.block));
            });
        } catch (const tvx::TrapJump&) {
        }
    }
}

}  // namespace

State::State(pc::Machine& m)
    : machine(m),
      trap(m, marks, block.CharNumber, block.DisplayType, colours,
           [&m](const pc::Failure& f, int id) { return data_entry_rule(m, f, id); }) {}

tvx::QualityPaths State::paths() const {
    const char volume = block.Volume.empty() ? 'A' : block.Volume[0];
    return {block.DataPath, block.DatabaseKind, volume};
}

int run(pc::Machine& machine) {
    State state(machine);
    start(state);
    try {
        if (state.char_count > 0) {
            SetupScreen(state);
            if (EditNames(state) == SetupExit::import) {
                ReadAllGaugeFiles(state);
                if (state.marks.Status == 0) SaveSamples(state);
                if (state.marks.Status >= status::invalid_size) ShowProblem(state);
            }
        }
    } catch (const tvx::TrapJump&) {
        // F2 on a device failure: straight to the hand-over
    }
    hand_over(state);
}

}  // namespace gaugeimp
