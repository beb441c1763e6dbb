// The Weibull main menu: the screen, the item entry and the hand-overs.
#include <array>

#include "lifemenu.h"
#include "pc/machine.h"
#include "tvx/format.h"
#include "tvx/frame.h"
#include "tvx/print_at.h"

namespace lifemenu {
namespace {

// In the order of the menu's items 1 to 3; item_entry indexes it with the item number less one.
const std::array<const char*, 3> item_programs = {"WEIBULL", "LIFEPLOT", "LIFEXCHG"};

[[noreturn]] void leave_to_hub(State& state) {
    pc::Screen& screen = state.machine.screen();
    screen.cls();
    tvx::print_at(screen, 10, 34, "PLEASE WAIT");
    start_program(state, "HUB-MAIN");
}

}  // namespace

// The label takes 19 of the 46 characters, so at most 27 characters of the path are shown; a
// shorter line is not padded.
std::string current_path_line(const std::string& path) {
    return ("Current Data Path: " + path).substr(0, 46);
}

void menu_screen(State& state) {
    pc::Screen& screen = state.machine.screen();
    // A heading longer than its 60 characters is placed by the frame at column 1, cut at 80.
    tvx::ScreenFrame(screen, 1, state.config.HeadingText);
    tvx::print_at(screen, 6, 5, "WEIBULL RELIABILITY MAIN SELECTION MENU");
    tvx::print_at(screen, 11, 5, "1) DATA ENTRY/ANALYSIS");
    tvx::print_at(screen, 12, 5, "2) MULTIPLE ANALYSIS");
    tvx::print_at(screen, 13, 5, "3) IMPORT/EXPORT FILES");
    const std::string blanks(20, ' ');
    tvx::print_at(screen, 18, 55, blanks);
    tvx::print_at(screen, 19, 55, blanks);
    tvx::print_at(screen, 17, 55, "F1\xDB SET DATA PATH");
    tvx::print_at(screen, 20, 55, "ENTER ITEM No.");
    tvx::print_at(screen, 20, 2, current_path_line(state.config.DataPath));
}

// An entry outside 1 to 3, such as 0 or 7, starts nothing and the prompt comes back. The range
// test also keeps the index into item_programs within its three names.
void item_entry(State& state) {
    for (;;) {
        tvx::BarResult entry = tvx::BarEntry(state.machine, 20, 72, 1);
        if (!entry.KeyExit) {
            long item = tvx::round_half_even(tvx::entry_value(entry.EntryText));
            if (item >= 1 && item <= 3) start_program(state, item_programs[item - 1]);
            continue;
        }
        int key_code = entry.KeyCode;
        // SetDataPath gives key code 0 for an accepted path, which leads back to the item prompt.
        // If F2 ended the path entry, its code replaces F1 here, and the next test leaves for
        // HUB-MAIN at once.
        if (key_code == pc::key::f1) key_code = SetDataPath(state).key_code;
        if (key_code == pc::key::f2) leave_to_hub(state);
    }
}

}  // namespace lifemenu
