// The start of the reports: every product gets a study and a chart letter, then the analysis
// menus ask for the chart type (Delta, Short Runs, Standardized) and the target method.
#include "pc/keys.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/format.h"
#include "tvx/glyphs.h"

namespace shortrun {
namespace {

using tvx::glyph::repeated;

// Reads one digit of `allowed`; 0 after F2.
int read_selection(State& state, std::string_view allowed) {
    // Asks until the field holds exactly one allowed digit. The size test comes first because an
    // empty text has no first character; the digit is then turned into its value, so "3" returns
    // 3.
    for (;;) {
        print_at(state, 13, 50, "ENTER SELECTION:");
        std::string text(1, tvx::glyph::fill);
        if (number_field_left(state, 13, 68, text, 1)) return 0;
        if (text.size() == 1 && allowed.find(text[0]) != std::string_view::npos)
            return text[0] - '0';
    }
}

void menu_frame(State& state) {
    SetScreenColours(state);
    state.ScreenTitle = "SHORT RUNS - REPORTS";
    DrawFrame(state);
    RestoreColours(state);
    print_at(state, 2, 49,
             "No. Products Included: " + tvx::printed(static_cast<float>(state.ProductCount)));
    print_at(state, 4, 13, "TYPE OF ANALYSIS");
    print_at(state, 5, 13, repeated(tvx::glyph::double_horizontal, 16));
}

// The type menu; false after F2.
bool type_menu(State& state) {
    print_at(state, 7, 2, "1. Delta Chart (Variation Same)");
    print_at(state, 8, 2, "2. Short Runs Chart (Variation Different)");
    if (!state.mvg()) print_at(state, 9, 2, "3. Standardized Chart (Samp Size Different)");
    print_at(state, 22, 49, "F2 Exit     ");
    // The allowed digits must match the lines printed above: individual readings are not offered
    // the third chart, so a typed 3 is refused there and the question repeated.
    state.AnalysisType = read_selection(state, state.mvg() ? "12" : "123");
    // Both numbers must be 0 after F2, or report_sequence would go round again instead of
    // returning to the main loop.
    if (state.AnalysisType == 0) state.TargetMethod = 0;
    return state.AnalysisType != 0;
}

bool delta_menu(State& state) {
    // Clears the other two lines of the type menu; row 7 needs no blanking because its new text is
    // as long as the old one.
    blank_at(state, 8, 2, 43);
    blank_at(state, 9, 2, 43);
    print_at(state, 7, 2, "*  Delta Chart (Variation Same)");
    print_at(state, 9, 13, "Xdb for each Product");
    print_at(state, 10, 13, repeated(tvx::glyph::single_horizontal, 20));
    print_at(state, 12, 5, "1. Specified Value for Xdb (Nominal)");
    print_at(state, 13, 5, "2. Target Value Xdb (User Entered)");
    print_at(state, 14, 5, "3. Xdb (Based on Data Set)");
    state.TargetMethod = read_selection(state, "123");
    return state.TargetMethod != 0;
}

bool nominal_menu(State& state, const std::string& s) {
    print_at(state, 12, 4, "* ");
    // Removes choices 2 to 4 of the spread menu, while row 12 stays as the marked heading of this
    // second menu.
    for (int row = 13; row <= 16; ++row) blank_at(state, row, 2, 43);
    print_at(state, 14, 6, "1. Target Value for " + s + " (User Entered)");
    print_at(state, 15, 6, "2. " + s + " (Based on Data Set)");
    state.TargetMethod = 10;
    const int digit = read_selection(state, "12");
    // The second digit is added to 10 to keep these methods apart from 1 to 4: digit 1 gives 11
    // (nominal Xdb, typed spread), digit 2 gives 12 (nominal Xdb, spread from the data set), and
    // F2 gives 0.
    state.TargetMethod = digit == 0 ? 0 : 10 + digit;
    return digit != 0;
}

bool spread_menu(State& state) {
    const std::string s = state.AnalysisType == 2 ? "Rbar" : "SD";
    for (int row = 7; row <= 9; ++row) blank_at(state, row, 2, 43);
    print_at(state, 9, 10, "Xdb and " + s + " for each Product");
    print_at(state, 10, 10, repeated(tvx::glyph::single_horizontal, 29));
    print_at(state, 12, 4, "1. Specified Value for Xdb (Nominal)");
    print_at(state, 13, 4, "2. Target Value Xdb & " + s + " (User Entered)");
    print_at(state, 14, 4, "3. Xdb & " + s + " (Based on Data Set)");
    print_at(state, 15, 4, "4. Enter Raw Data to det. Xdb & " + s);
    if (state.AnalysisType == 2) {
        print_at(state, 7, 2, "*  Short Runs Chart (Variation Different)");
    } else {
        print_at(state, 7, 2, "*  Standardized Chart (Samp Size Different)");
        print_at(state, 20, 2, "SD represents the Corrected Historical");
        print_at(state, 21, 2, "   Standard Deviation.");
    }
    state.TargetMethod = read_selection(state, "1234");
    // Choice 1 is not a final method here; nominal_menu replaces it by 11 or 12. F2 in that second
    // menu returns false as well, so AnalysisMenus goes back to the type menu, not to this one.
    if (state.TargetMethod == 1) return nominal_menu(state, s);
    return state.TargetMethod != 0;
}

}  // namespace

void PrepareProducts(State& state) {
    for (int p = 1; p <= state.ProductCount; ++p) {
        ProductEntry& entry = state.ProductTable[p];
        if (entry.studies_selected != 0) continue;
        // A product without a chosen study gets its highest study number in slot 1: with a
        // study_total of 12, study 12 is charted. The sample range is not set here;
        // BuildChartPoints supplies the default.
        state.StudyNumbers[p][1] = entry.study_total;
        entry.studies_selected = state.SelectedStudyCounts[p] = 1;
    }
    // Letters are given afresh each time, so products added since the last report cannot
    // take a letter that another product already holds.
    for (int p = 1; p <= state.ProductCount; ++p) state.ProductTable[p].letter = ' ';
    if (state.ProductCount < 1) return;
    state.ProductTable[1].letter = 'A';
    char next = 'B';
    // Pass k first hands the letter of entry k - 1 to later entries of the same product, then
    // gives entry k a new letter if it still has none. Entry k - 1 therefore always has its letter
    // by then. Products P, Q, P receive A, B, A: pass 2 gives the third entry A and the second B.
    for (int k = 2; k <= state.ProductCount; ++k) {
        const ProductEntry& previous = state.ProductTable[k - 1];
        for (int j = k; j <= state.ProductCount; ++j)
            if (state.ProductTable[j].product == previous.product)
                state.ProductTable[j].letter = previous.letter;
        if (state.ProductTable[k].letter == ' ') state.ProductTable[k].letter = next++;
    }
}

void ClearTargets(State& state) {
    for (int p = 1; p <= state.ProductCount; ++p) {
        const ProductEntry& entry = state.ProductTable[p];
        for (int s = 1; s <= entry.studies_selected; ++s)
            for (int c = 1; c <= entry.char_count(); ++c) {
                state.XdbTable[p][c][s] = 0;
                state.SpreadTable[p][c][s] = 0;
            }
    }
}

void AnalysisMenus(State& state) {
    // TargetMethod still holds the method of the previous round. After 2 or 11 the typed values
    // are kept, so they reappear in the entry fields; after any other method, or after F2 has set
    // 0, the tables start from zero.
    if (state.TargetMethod != 2 && state.TargetMethod != 11) ClearTargets(state);
    for (;;) {
        menu_frame(state);
        if (state.AnalysisType == 0 && !type_menu(state)) return;
        const bool chosen = state.AnalysisType == 1 ? delta_menu(state) : spread_menu(state);
        if (chosen) return;
        // F2 in a target menu goes one level up: with the type cleared, the next pass redraws the
        // frame and asks for the chart type.
        state.AnalysisType = 0;
        state.TargetMethod = 0;
    }
}

}  // namespace shortrun
