// The characteristic selection screen: for each selected product its characteristics with a
// Y/N flag; F1 asks every flag in turn, and only characteristics flagged "Y" take part in the
// targets and the chart.
#include "pc/keys.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/format.h"
#include "tvx/frame.h"

namespace shortrun {
namespace {

// All ten rows are cleared first, so a product with fewer characteristics keeps no lines of a
// longer list. Characteristic c stands on row c + 5, from row 6 to row 15 for the tenth.
void list_characteristics(State& state, int current) {
    for (int row = 6; row <= 15; ++row) blank_at(state, row, 2, 46);
    print_at(state, 4, 3, "Characteristic   Description  Disable (N)");
    const ProductEntry& entry = state.ProductTable[current];
    // The template puts the flag in column 37: the start column 9, plus 2, 12, 6 and 8 for the
    // fields and gaps before it. alter_flags edits at that row and column, so the two must change
    // together.
    for (int c = 1; c <= entry.char_count(); ++c)
        print_at(state, c + 5, 9,
                 tvx::format_template("##            \\    \\        \\ \\",
                                      {static_cast<double>(c), entry.short_name(c),
                                       entry.enabled.substr(static_cast<std::size_t>(c - 1), 1)}));
}

void alter_flags(State& state, int current) {
    ProductEntry& entry = state.ProductTable[current];
    for (int c = 1; c <= entry.char_count(); ++c) {
        // The reference writes straight into the stored string. One letter replaces one letter, so
        // the length, which is the number of characteristics, stays the same.
        char& flag = entry.enabled[static_cast<std::size_t>(c - 1)];
        for (;;) {
            // Editing works on a copy. The stored flag changes once the text is exactly Y or N;
            // anything else asks for the same field again.
            std::string text(1, flag);
            edit_field(state, c + 5, 37, text, 1, "", "C");
            if (text == "Y" || text == "N") {
                flag = text[0];
                break;
            }
        }
    }
}

char wait_option(State& state) {
    using namespace pc::key;
    const std::string options = pc::scan_list({f1, f2, f4, f6, f7});
    for (;;) {
        const char s = scan_of(tvx::WaitKey(state.machine));
        if (s != 0 && options.find(s) != std::string::npos) return s;
    }
}

}  // namespace

void SelectCharacteristics(State& state) {
    char redraw = 'F';
    state.ScreenTitle = "CHARACTERISTIC SELECTION";
    SetScreenColours(state);
    DrawFrame(state);
    RestoreColours(state);
    print_at(state, 15, 49, " *SELECT CHARACTERISTICS *");
    print_at(state, 21, 49, "F1 Alter       F4 Reports");
    print_at(state, 22, 49, "F2 Exit        F6 Next Product");
    print_at(state, 23, 49, "               F7 Re-Start");
    int current = 1;
    list_characteristics(state, current);
    for (;;) {
        if (redraw == 'F') ShowCurrentProduct(state, current);
        print_at(state, 13, 55, "ENTER OPTION: ");
        const char key = wait_option(state);
        switch (key) {
            case pc::key::f1:
                alter_flags(state, current);
                break;
            case pc::key::f6:
                // With 3 products, F6 on the third counts to 4 and is set back to 3; redraw 'Y'
                // then keeps ShowCurrentProduct from running until F7 sets it to 'F' again.
                if (++current > state.ProductCount) {
                    current = state.ProductCount;
                    redraw = 'Y';
                }
                list_characteristics(state, current);
                break;
            case pc::key::f7:
                current = 1;
                for (int row = 4; row <= 7; ++row) blank_at(state, row, 50, 25);
                redraw = 'F';
                list_characteristics(state, current);
                break;
            default:  // F2, F4
                state.ScreenKey = key == pc::key::f4 ? ScreenExit::reports : ScreenExit::leave;
                state.machine.disk().close_all();
                return;
        }
    }
}

}  // namespace shortrun
