// Start-up of MULTCHRT (the hand-off block, the screen by DisplayType), its loop over the
// four-chart view and the zone view, and the hand-over by ReturnCode.
#include "multchrt.h"
#include "pc/machine.h"
#include "tvx/journal.h"
#include "tvx/print_at.h"

namespace multchrt {
namespace {

void start(State& s) {
    if (s.machine.received()) s.block = tvx::read_handoff_block(*s.machine.received());
    s.display = tvx::decode_display(s.block.DisplayType);
    s.cell = tvx::cell_size(s.display);
    s.machine.screen().set_mode(tvx::text_mode(s.display));
    s.machine.screen().show_cursor(false);
    s.block.ChartMode = "MULTI";
    s.action = Action::init;
    s.item_number = s.block.ItemNumber;
    s.sample_size = s.block.SampleSize;
    s.library_flag1 = s.block.LibraryFlag1;
    s.library_flag2 = s.block.LibraryFlag2;
    s.product_text = s.block.ProductText;
    s.saved_char_number = s.block.CharNumber;
    // A change another program left half-way is put back before anything is read.
    tvx::roll_back(s.machine.disk(), quality_paths(s).database_folder());
}

// Works off the action left by the previous key, then waits for the next one. Only init, next and
// prev read the files; change and nil redraw from the data already in the slots, so SlotAction
// must run before the test.
void multi_pass(State& s) {
    SlotAction(s, s.action);
    if (s.action == Action::init || s.action == Action::next || s.action == Action::prev) {
        LoadSlotDefinitions(s);
        LoadWindow(s);
    }
    DrawFourCharts(s);
    MenuAndKey(s);
}

void zoom_pass(State& s) {
    MenuAndKey(s);
    // Leaving is tested first, so that no zone chart is drawn on the way out.
    if (s.action == Action::exit) return;
    if (s.block.ChartMode == "MULTI")
        s.action = Action::nil;  // the next pass redraws the four charts without reloading
    else
        DrawZoneChart(s, s.zoom_slot);
}

// Returns the exit status when the program ends instead of handing over.
int hand_over(State& s) {
    s.block.CharNumber = s.saved_char_number;
    pc::Screen& screen = s.machine.screen();
    screen.set_mode(pc::Mode::text80);
    screen.show_cursor(false);
    tvx::print_at(screen, 12, 30, "Please Wait, Loading Program");
    // The cases have no break: they count on start_chained not returning, or 400 would run on into
    // 401. Any other code ends the program with status 0.
    switch (s.block.ReturnCode) {
        case 400:
            s.machine.start_chained(s.block.DatabaseKind + "-MAN",
                                    tvx::write_handoff_block(s.block));
        case 401:
            // Must be changed before the block is written, because the next program gets that
            // written form.
            s.block.ReturnCode = 11;
            s.machine.start_chained("KX-ENT", tvx::write_handoff_block(s.block));
        case 402:
            s.machine.disk().open_random(handed_characteristic_file,
                                         quality_paths(s).characteristic_file(s.item_number),
                                         tvx::CharacteristicRecord::length);
            s.machine.start_chained("KX-OPER", tvx::write_handoff_block(s.block));
        default:
            return 0;
    }
}

}  // namespace

int run(pc::Machine& machine) {
    State state(machine);
    start(state);
    // The mode is tested anew on every pass, since a key handled in one view can switch to the
    // other.
    while (state.action != Action::exit) {
        if (state.block.ChartMode == "MULTI")
            multi_pass(state);
        else
            zoom_pass(state);
    }
    return hand_over(state);
}

int usable_char_count(const tvx::HandOffBlock& block) {
    // A count outside the range gives 0 and is not cut to the limit: 11 characteristics yield
    // none, not 10.
    const bool usable = block.CharCount >= 1 && block.CharCount <= tvx::max_characteristics &&
                        block.ItemNumber >= 1;
    return usable ? block.CharCount : 0;
}

bool usable_sample_size(int sample_size) {
    return sample_size >= 1 && sample_size <= tvx::max_sample_size;
}

}  // namespace multchrt
