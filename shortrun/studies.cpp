// The study selection screen: walks through the selected products; for the current one it
// lists the studies ten at a time and takes up to five of them, each with a sample range of
// at most 25 samples (by default the last 25), which F8 changes.
#include <algorithm>

#include "pc/keys.h"
#include "pc/machine.h"
#include "shortrun.h"
#include "tvx/format.h"
#include "tvx/frame.h"

namespace shortrun {
namespace {

struct StudyScreen {
    int current = 1;
    char first_flag = 'F', last_flag = 'F';
    int selected_here = 0;
    int study_total = 0;
    ListPage list;
};

// Lists the next page, going on from last_listed. With 23 studies, successive calls show 1 to 10,
// 11 to 20 and 21 to 23; a further call blanks and prints no rows, so the last page stays up.
void show_list_page(State& state, StudyScreen& w) {
    // The first page is blanked also when there is nothing to list, so that a product
    // without studies does not show the studies of the product before it.
    if (w.study_total > w.list.last_listed || w.list.last_listed == 0) {
        for (int row = 4; row <= 13; ++row) blank_at(state, row, 6, 38);
        blank_at(state, 19, 49, 25);
        w.list.page_line = 0;
    }
    // page_line 1 to 10 becomes rows 4 to 13, the same rows that are blanked above.
    while (w.list.page_line < 10 && w.study_total > w.list.last_listed) {
        ++w.list.page_line;
        ++w.list.last_listed;
        const StudyInfo info = read_study(state, w.current, static_cast<int>(w.list.last_listed));
        print_at(state, w.list.page_line + 3, 6,
                 tvx::format_template(
                     "###    \\        \\        \\        \\",
                     {static_cast<double>(w.list.last_listed), info.date_started, info.attribute}));
    }
    if (w.study_total <= w.list.last_listed) print_at(state, 19, 49, "ALL STUDIES LISTED");
}

// k is the study's slot, 1 to 5, shown on rows 19 to 23. Number and range are read back from the
// tables, so the slot must be filled before the line is printed.
void selected_line(State& state, int p, int k) {
    const ProductEntry& entry = state.ProductTable[p];
    const int study = state.StudyNumbers[p][k];
    const StudyInfo info = read_study(state, p, study);
    print_at(state, k + 18, 2,
             tvx::format_template("#   ###    \\        \\    ##     to  ##",
                                  {static_cast<double>(k), static_cast<double>(study),
                                   info.date_started, static_cast<double>(entry.range_from[k]),
                                   static_cast<double>(entry.range_to[k])}));
}

// Needs w.current set first. The count of chosen studies is taken back from ProductTable instead
// of being zeroed, so a re-start with F7 keeps the studies already selected.
void build_screen(State& state, StudyScreen& w) {
    SetScreenColours(state);
    w.first_flag = 'F';
    w.last_flag = 'F';
    w.selected_here = state.SelectedStudyCounts[w.current] =
        state.ProductTable[w.current].studies_selected;
    state.ScreenTitle = "STUDY SELECTION";
    DrawFrame(state);
    DrawStudiesBand(state);
    RestoreColours(state);
    print_at(state, 15, 49, "*SELECT STUDIES FOR ANALYSIS*");
    print_at(state, 21, 49, "F1 Scroll Dn   F4 Reports");
    print_at(state, 22, 49, "F2 Exit         ");
    print_at(state, 23, 49, "F3 Scroll Up   F6 Next Product");
    print_at(state, 24, 49, "F8 Samp Range  F7 Re-Start");
}

// Also brings up the first product: SelectStudies calls it straight after build_screen, which has
// put both flags back to 'F'.
void next_product(State& state, StudyScreen& w) {
    NextProduct(w.first_flag, w.current, w.last_flag, state.ProductCount);
    const ProductEntry& entry = state.ProductTable[w.current];
    if (w.current <= state.ProductCount)
        w.selected_here = state.SelectedStudyCounts[w.current] = entry.studies_selected;
    w.study_total = entry.study_total;
    // Once last_flag is 'T' nothing is redrawn, and the lists on the screen stay as they are.
    if (w.last_flag == 'T') return;
    ShowCurrentProduct(state, w.current);
    w.list.scrolled = false;
    print_at(state, 3, 5, "STUDY");
    print_at(state, 3, 12, "DATE STARTED");
    print_at(state, 3, 30, entry.study_label);
    // Zero makes show_list_page blank the old rows and begin again at study 1; without it the new
    // product's list would start at the old product's position.
    w.list.last_listed = 0;
    show_list_page(state, w);
    for (int row = 17; row <= 24; ++row) blank_at(state, row, 2, 42);
    print_at(state, 18, 5, "STUDY");
    print_at(state, 18, 12, "DATE STARTED");
    print_at(state, 18, 28, "SAMPLE RANGE");
    for (int k = 1; k <= w.selected_here; ++k) selected_line(state, w.current, k);
}

// What the study entry returns for a valid study; otherwise it returns the key's scan code.
constexpr char study_entered = 0;

// The study entry; returns the scan code of the extended key that ended it, or
// `study_entered` with a valid `study` and its sample count.
char study_entry(State& state, StudyScreen& w, int& study, int& samples) {
    using namespace pc::key;
    const std::string exit_keys = pc::scan_list({f1, f2, f3, f4, f6, f7, f8});
    for (;;) {
        print_at(state, 13, 55, "ENTER STUDY No.:");
        std::string text = w.selected_here == max_studies ? std::string(" ") : PadField("", 3);
        const std::string key = edit_field(state, 13, 73, text, 3, exit_keys, "N");
        if (key.size() >= 2) return key[1];
        study = entered_number(text);
        if (study < 1 || study > w.study_total) continue;
        samples = study_sample_count(state, w.current, study);
        return study_entered;
    }
}

void add_study(State& state, StudyScreen& w, int study, int samples) {
    if (w.selected_here >= max_studies) return;
    const int k = ++w.selected_here;
    ProductEntry& entry = state.ProductTable[w.current];
    state.SelectedStudyCounts[w.current] = entry.studies_selected = k;
    // The last 25 samples, or all of them when there are fewer: 40 samples give 16 to 40, 10
    // samples give 1 to 10.
    entry.range_from[k] = std::max(1, samples - (max_window_samples - 1));
    entry.range_to[k] = samples;
    state.StudyNumbers[w.current][k] = study;
    selected_line(state, w.current, k);
}

// A number field of the range dialog: asked again until `accept` holds; false after F2.
template <class Accept>
bool ask_number(State& state, int row, int col, int width, const std::string& initial, int& value,
                Accept accept) {
    for (;;) {
        std::string text = initial;
        if (number_field_left(state, row, col, text, width)) return false;
        value = entered_number(text);
        if (accept(value)) return true;
    }
}

// One pass of the range dialog; true when it is to be asked again (too many samples).
bool range_pass(State& state, StudyScreen& w) {
    ProductEntry& entry = state.ProductTable[w.current];
    int k = 0, samples = 0;
    do {
        print_at(state, 17, 49, "Item No.: ");
        if (!ask_number(state, 17, 60, 1, " ", k,
                        [&](int v) { return v > 0 && v <= w.selected_here; }))
            return false;
        // A study without samples has no range to set, so the item number is asked again.
        samples = study_sample_count(state, w.current, state.StudyNumbers[w.current][k]);
    } while (samples == 0);
    int from = 0, to = 0;
    if (!ask_number(state, k + 18, 28, 4, std::to_string(entry.range_from[k]), from,
                    [&](int v) { return v > 0 && v <= samples; }))
        return false;
    if (!ask_number(state, k + 18, 38, 4, std::to_string(entry.range_to[k]), to,
                    [&](int v) { return v >= from && v <= samples; }))
        return false;
    // Both ends count: 10 to 34 is 25 samples and is stored, 10 to 35 is 26 and is refused. The
    // two ends are stored together, so F2 at either field leaves the old range whole.
    if (to - from + 1 <= max_window_samples) {
        entry.range_from[k] = from;
        entry.range_to[k] = to;
        return false;
    }
    print_at(state, 18, 53, "Too many Samples (max 25)");
    tvx::WaitKey(state.machine);
    return true;
}

// The two rows are cleared after each pass, which removes the item prompt and the "Too many
// Samples" message before the next one.
void range_dialog(State& state, StudyScreen& w) {
    bool again = true;
    while (again) {
        again = range_pass(state, w);
        blank_at(state, 17, 49, 30);
        blank_at(state, 18, 49, 30);
    }
}

}  // namespace

void SelectStudies(State& state) {
    StudyScreen w;
    w.current = 1;
    build_screen(state, w);
    next_product(state, w);
    for (;;) {
        int study = 0, samples = 0;
        const char key = study_entry(state, w, study, samples);
        switch (key) {
            case study_entered:
                add_study(state, w, study, samples);
                break;
            case pc::key::f1:
            case pc::key::f3:
                scroll_list(state, w.list, key, [&] { show_list_page(state, w); });
                break;
            case pc::key::f8:
                if (w.selected_here > 0) range_dialog(state, w);
                break;
            case pc::key::f6:
                next_product(state, w);
                break;
            case pc::key::f7:
                w.current = 1;
                build_screen(state, w);
                next_product(state, w);
                break;
            case pc::key::f2:
            case pc::key::f4:
                state.StudyExit = key == pc::key::f4 ? ScreenExit::reports : ScreenExit::leave;
                state.machine.disk().close_all();
                return;
            default:
                break;
        }
    }
}

}  // namespace shortrun
