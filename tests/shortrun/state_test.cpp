// SHORTRUN's rules run in-process over a State on a scripted machine: the report preparation,
// the analysis menus, the target entry, the factors and the shared screen routines.
#include <gtest/gtest.h>

#include <cmath>

#include "shortrun.h"
#include "support/fake_machine.h"

namespace {

using support::FakeMachine;

// The tests script a list of keystrokes, fill a State by hand with products, an analysis type and
// a target method, and then call a single SHORTRUN routine directly. Program ties the scripted
// machine to that State, and typed and keys turn readable text into the one-string-per-key form
// the script needs. What a routine did is then read back from the State tables, from screen cells
// and from the number of keys left over. Product, characteristic and study indexes start at 1
// throughout, so slot 0 of a table is not used.
const std::string enter = "\r";
const std::string f1 = pc::extended(pc::key::f1), f2 = pc::extended(pc::key::f2),
                  f3 = pc::extended(pc::key::f3), f4 = pc::extended(pc::key::f4),
                  f7 = pc::extended(pc::key::f7);

struct Program {
    explicit Program(std::vector<std::string> keys) : m(std::move(keys)), state(*m.machine) {
        state.DisplayType = "C";
        state.display = tvx::Display::colour;
        state.Volume = "A";
    }
    // Product entry p with `chars` characteristics and `studies` selected studies.
    shortrun::ProductEntry& add(const std::string& text, int chars = 2, int studies = 1) {
        // The count is raised before it is used as the index, so the first product lands in slot
        // 1, and its item number equals its slot.
        const int p = ++state.ProductCount;
        shortrun::ProductEntry& e = state.ProductTable[p];
        e.product = text;
        e.item = p;
        // One 'Y' per characteristic, in characteristic order. A test disables one by overwriting
        // the string, as "NY" does for the first of two.
        e.enabled = std::string(static_cast<std::size_t>(chars), 'Y');
        // Short names take four characters per characteristic in one string, so two
        // characteristics need eight.
        e.short_names = std::string(static_cast<std::size_t>(4 * chars), 'S');
        // The number of selected studies is held both in the entry and in SelectedStudyCounts, and
        // the two have to agree. PrepareProducts is checked for updating both.
        e.studies_selected = state.SelectedStudyCounts[p] = studies;
        // The library total differs from the study counts the tests select, so a 7 in StudyNumbers
        // can only have come from this field.
        e.study_total = 7;
        e.sample_size = 5;
        for (int s = 1; s <= studies; ++s) state.StudyNumbers[p][s] = s;
        return e;
    }
    // Members are initialised in declaration order, so the machine has to stand before the State
    // that is constructed from it.
    FakeMachine m;
    shortrun::State state;
};

std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.push_back(std::string(1, c));
    return keys;
}

// Flattens mixed parts into single keys: "1\r", f2, "2\r" becomes "1", Enter, F2, "2", Enter. A
// function key has to be a part of its own, because joined to other text it would be split into
// separate characters.
std::vector<std::string> keys(std::initializer_list<std::string> parts) {
    std::vector<std::string> all;
    for (const std::string& part : parts) {
        // An extended key is a NUL byte followed by a code and must reach the machine as one
        // string. Text given as a literal ends at its first NUL, so it cannot be mistaken for one.
        if (part.size() == 2 && part[0] == '\0') {
            all.push_back(part);
            continue;
        }
        for (const std::string& k : typed(part)) all.push_back(k);
    }
    return all;
}

// Entries 1 and 2 are different items with the same product text, so the letter follows the text
// and both get 'A', while the next text gets 'B'.
TEST(PrepareProducts, LettersFollowEqualProductTextsAndEveryProductGetsAStudy) {
    Program p({});
    p.add("BRACKET-100", 2, 2);
    p.add("BRACKET-100", 2, 0);
    p.add("SHAFT-7", 2, 1);
    p.state.ProductTable[3].letter = 'B';  // from an earlier report: given afresh
    shortrun::PrepareProducts(p.state);
    EXPECT_EQ(p.state.ProductTable[1].letter, 'A');
    EXPECT_EQ(p.state.ProductTable[2].letter, 'A');
    EXPECT_EQ(p.state.ProductTable[3].letter, 'B');
    // The product without a study gets its library's last study as its only one.
    EXPECT_EQ(p.state.ProductTable[2].studies_selected, 1);
    EXPECT_EQ(p.state.SelectedStudyCounts[2], 1);
    EXPECT_EQ(p.state.StudyNumbers[2][1], 7);
    EXPECT_EQ(p.state.ProductTable[1].studies_selected, 2);
}

// The second call must leave A and B as they were and give the new entry C.
TEST(PrepareProducts, ProductsAddedAfterAReportTakeAFreeLetter) {
    Program p({});
    p.add("ONE");
    p.add("TWO");
    shortrun::PrepareProducts(p.state);
    p.add("THREE");
    shortrun::PrepareProducts(p.state);
    EXPECT_EQ(std::string({p.state.ProductTable[1].letter, p.state.ProductTable[2].letter,
                           p.state.ProductTable[3].letter}),
              "ABC");
}

// A type and method of 0 stand for leaving without a choice.
struct MenuCase {
    const char* name;
    std::string kind;
    std::vector<std::string> keys;
    int type, method;
};

// Where the nominal choice opens a sub-menu, the stored method is 10 plus the sub-menu's answer:
// 2, 1, 2 gives type 2 and method 12. In the Delta menu nominal has no sub-menu and is stored as
// plain 1.
TEST(AnalysisMenus, TypeAndMethodFromTheMenus) {
    const MenuCase cases[] = {
        {"Delta, user entered", "CTL", keys({"1\r2\r"}), 1, 2},
        {"MVG refuses the Standardized chart", "MVG", keys({"3\r2\r3\r"}), 2, 3},
        {"4 is refused in the Delta menu", "CTL", keys({"1\r4\r3\r"}), 1, 3},
        {"4 is raw data in the Short Runs menu", "CTL", keys({"2\r4\r"}), 2, 4},
        {"Standardized, nominal then data set", "CTL", keys({"3\r1\r2\r"}), 3, 12},
        {"Short Runs, nominal then user entered", "CTL", keys({"2\r1\r1\r"}), 2, 11},
        {"the nominal sub-menu takes 1 or 2 only", "CTL", keys({"2\r1\r3\r2\r"}), 2, 12},
        {"an untouched field is asked again", "CTL", keys({"\r1\r\r1\r"}), 1, 1},
        {"F2 in a method menu shows the type menu", "CTL", keys({"1\r", f2, "2\r3\r"}), 2, 3},
        {"F2 in the sub-menu shows the type menu", "CTL", keys({"2\r1\r", f2, "1\r1\r"}), 1, 1},
        {"F2 in the type menu leaves", "CTL", keys({f2}), 0, 0},
    };
    for (const MenuCase& c : cases) {
        Program p(c.keys);
        p.state.DatabaseKind = c.kind;
        p.add("ONE");
        shortrun::AnalysisMenus(p.state);
        EXPECT_EQ(p.state.AnalysisType, c.type) << c.name;
        EXPECT_EQ(p.state.TargetMethod, c.method) << c.name;
        // A leftover key would mean the menus ended early, for instance by accepting a choice that
        // should have been refused.
        EXPECT_EQ(p.m.backend->keys_left(), 0u) << c.name;
    }
}

TEST(AnalysisMenus, MvgTypeMenuHasTwoLines) {
    Program p(keys({f2}));
    p.state.DatabaseKind = "MVG";
    shortrun::AnalysisMenus(p.state);
    // The arguments of at are row, column and number of cells. The menu text can still be read
    // after F2 has left the menu.
    EXPECT_EQ(p.m.at(8, 2, 41), "2. Short Runs Chart (Variation Different)");
    EXPECT_EQ(p.m.at(9, 2, 43), std::string(43, ' '));
}

TEST(AnalysisMenus, TargetsAreKeptAfterAChartOnlyWhenUserEntered) {
    for (int method : {1, 2, 3, 4, 11, 12}) {
        // The earlier chart opens the method menu first, so one F2 goes back to the type menu and
        // the second leaves it.
        Program p(keys({f2, f2}));
        p.add("ONE", 2, 2);
        // Plain method 1 belongs to the Delta menu, while the other codes in the list can all be
        // reached under type 2.
        p.state.AnalysisType = method == 1 ? 1 : 2;
        p.state.TargetMethod = method;
        p.state.XdbTable[1][2][2] = 4.5f;
        p.state.SpreadTable[1][1][1] = 0.25f;
        shortrun::AnalysisMenus(p.state);
        // Methods 2 and 11 are the two whose targets the user typed. For the others both tables
        // must be back at zero.
        const bool kept = method == 2 || method == 11;
        EXPECT_EQ(p.state.XdbTable[1][2][2], kept ? 4.5f : 0.0f) << method;
        EXPECT_EQ(p.state.SpreadTable[1][1][1], kept ? 0.25f : 0.0f) << method;
    }
}

// The digit 3 is a valid answer in the type menu as well, so the heading in row 7 is what shows
// that the method menu came up first.
TEST(AnalysisMenus, AfterAChartTheMethodMenuOfTheSameTypeComesFirst) {
    Program p(keys({"3\r"}));
    p.add("ONE");
    p.state.AnalysisType = 3;
    p.state.TargetMethod = 3;
    shortrun::AnalysisMenus(p.state);
    EXPECT_EQ(p.m.at(7, 2, 43), "*  Standardized Chart (Samp Size Different)");
    EXPECT_EQ(p.m.at(20, 2, 38), "SD represents the Corrected Historical");
    EXPECT_EQ(p.state.TargetMethod, 3);
}

// The user types one value per characteristic, and it is copied to the slots of the selected
// studies. F4 goes on to the chart and leaves the method as it was.
TEST(EnterTargets, UserEntryStoresOneValueIntoAllStudySlots) {
    Program p(keys({"7\r", "12\r", f4}));
    p.add("ONE", 2, 3);
    p.state.AnalysisType = 1;
    p.state.TargetMethod = 2;
    shortrun::EnterTargets(p.state);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(p.state.XdbTable[1][1][s], 7.0f) << s;
        EXPECT_EQ(p.state.XdbTable[1][2][s], 12.0f) << s;
    }
    EXPECT_EQ(p.state.XdbTable[1][1][4], 0.0f);  // no study in slot 4
    EXPECT_EQ(p.state.TargetMethod, 2);
}

TEST(EnterTargets, TwoColumnsOnTheShortRunsChartAndF7ClearsBoth) {
    // The Short Runs chart needs a mean and a spread, so Enter moves from the first column to the
    // second before F4 is pressed.
    Program p(keys({"7\r", ".5\r", f4}));
    p.add("ONE", 1, 2);
    p.state.AnalysisType = 2;
    p.state.TargetMethod = 2;
    shortrun::EnterTargets(p.state);
    EXPECT_EQ(p.state.XdbTable[1][1][2], 7.0f);
    EXPECT_EQ(p.state.SpreadTable[1][1][2], 0.5f);
    EXPECT_EQ(p.m.at(9, 13, 12), "Xdb     Rbar");

    Program q(keys({"7\r", ".5\r", f7, f2}));
    q.add("ONE", 1, 2);
    q.state.AnalysisType = 2;
    q.state.TargetMethod = 2;
    shortrun::EnterTargets(q.state);
    EXPECT_EQ(q.state.XdbTable[1][1][2], 0.0f);
    EXPECT_EQ(q.state.SpreadTable[1][1][2], 0.0f);
    EXPECT_EQ(q.state.TargetMethod, 0);  // F2 leaves without a chart
}

TEST(EnterTargets, ProductKeysStopAtTheEnds) {
    // F3 on the first product and F1 on the last change nothing.
    Program p(keys({f3, f1, f1, f1, "9\r", f4}));
    p.add("ONE", 1);
    p.add("TWO", 1);
    p.state.AnalysisType = 1;
    p.state.TargetMethod = 2;
    shortrun::EnterTargets(p.state);
    EXPECT_EQ(p.state.XdbTable[2][1][1], 9.0f);
    EXPECT_EQ(p.state.XdbTable[1][1][1], 0.0f);
    EXPECT_EQ(p.m.at(16, 49, 13), "Item No.:  2 ");
    EXPECT_EQ(p.m.at(15, 49, 16), "Product No.: TWO");
}

const std::string c_left = pc::extended(pc::key::ctrl_left),
                  c_right = pc::extended(pc::key::ctrl_right), esc = "\x1b";

TEST(EnterTargets, RawReadingsAreEditedAndSkipDisabledCharacteristics) {
    // Characteristic 1 is disabled. Characteristic 2: three readings; Ctrl-Left goes back to
    // the first, Esc stays, Ctrl-Right leaves the third at its "0"; F1 calculates, F4 charts.
    Program p(keys({"3\r", "5\r", c_left, "7\r", esc, "9\r", c_right, f1, f4}));
    shortrun::ProductEntry& e = p.add("ONE", 2, 2);
    e.enabled = "NY";
    p.state.AnalysisType = 3;
    p.state.TargetMethod = 4;
    shortrun::EnterTargets(p.state);
    EXPECT_EQ(p.m.backend->keys_left(), 0u);
    EXPECT_EQ(p.state.TargetMethod, 4);
    EXPECT_FLOAT_EQ(p.state.XdbTable[1][2][2], 16.0f / 3.0f);
    EXPECT_EQ(p.state.XdbTable[1][1][1], 0.0f);
    // The readings end as 7, 9 and 0 with mean 5.3333. Their squared deviations sum to 44.6667,
    // and dividing by n - 1 = 2 gives s = 4.7258. The stored spread is s / 0.94 = 5.0275, where
    // 0.94 is the C4 factor for three values.
    const float s = std::sqrt(((7 - 16.0f / 3) * (7 - 16.0f / 3) +
                               (9 - 16.0f / 3) * (9 - 16.0f / 3) + (16.0f / 3) * (16.0f / 3)) /
                              2);
    EXPECT_NEAR(p.state.SpreadTable[1][2][1], s / 0.94f, 1e-5);
}

TEST(EnterTargets, LeavingTheRawDataEntry) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int method;
        float xdb;
    };
    // The expected mean shows which readings survived: 4 and 6 give 5, and 1 and 3 give 2. In the
    // case that types 8 and then a bare Enter, the second reading counts as 0 and the mean is 4.
    // The last two cases leave with method 0, yet the mean already calculated stays in the table.
    const Case cases[] = {
        {"F2 and Y at the count", keys({f2, "y"}), 0, 0},
        {"F2 and N asks the count again", keys({f2, "n", "2\r", "4\r", "6\r", f1, f4}), 4, 5},
        {"a count outside 2 to 30 is asked again",
         keys({"1\r", "31\r", "2\r", "4\r", "6\r", f1, f4}), 4, 5},
        {"F2 in the readings asks the count again",
         keys({"2\r", "4\r", f2, "2\r", "1\r", "3\r", f1, f4}), 4, 2},
        {"F2 and Y at the result prompt asks the count again",
         keys({"2\r", "4\r", "6\r", f2, "y", "2\r", "8\r", "\r", f1, f4}), 4, 4},
        {"F3 at the result prompt re-enters the characteristic",
         keys({"2\r", "4\r", "6\r", f3, "2\r", "2\r", "2\r", f1, f4}), 4, 2},
        {"F2 at the review prompt leaves", keys({"2\r", "4\r", "6\r", f1, f2}), 0, 5},
        {"F1 reviews, F2 and Y leave", keys({"2\r", "4\r", "6\r", f1, f1, f2, "y"}), 0, 5},
    };
    for (const Case& c : cases) {
        Program p(c.keys);
        p.add("ONE", 1, 1);
        p.state.AnalysisType = 2;
        // The method is set before the call, so a 0 afterwards shows that the entry was left
        // without a chart.
        p.state.TargetMethod = 4;
        shortrun::EnterTargets(p.state);
        EXPECT_EQ(p.m.backend->keys_left(), 0u) << c.name;
        EXPECT_EQ(p.state.TargetMethod, c.method) << c.name;
        EXPECT_FLOAT_EQ(p.state.XdbTable[1][1][1], c.xdb) << c.name;
    }
}

// The readings have s = sqrt(5 / 3) = 1.2910. The Standardized chart takes s / 0.94 = 1.3734 as
// its spread, while the Short Runs chart takes an Rbar estimate of 3.1888, which is 2.47 times s.
TEST(Factors, RawDataTargetsOfTheShortRunsAndStandardizedCharts) {
    const std::vector<float> readings = {10, 12, 11, 13};
    const shortrun::RawResult rbar = shortrun::raw_data_targets(readings, 2, 5);
    EXPECT_FLOAT_EQ(rbar.mean, 11.5f);
    EXPECT_NEAR(rbar.spread, 3.1888f, 5e-5);
    const shortrun::RawResult sd = shortrun::raw_data_targets(readings, 3, 5);
    EXPECT_NEAR(sd.spread, 1.3734f, 5e-5);
}

// The factor depends on the number of readings g and the sample size n. A sample size of 1 gives
// 1.128 for 4 readings as well as for 30, whereas 2 readings with n = 2 give 1.20.
TEST(Factors, D2StarByReadingsAndSampleSize) {
    const struct {
        int g, n;
        float d2;
    } cases[] = {{2, 2, 1.20f},   {9, 6, 2.70f},   {10, 3, 1.74f}, {14, 4, 2.12f},
                 {15, 5, 2.37f},  {24, 2, 1.14f},  {25, 6, 2.56f}, {29, 3, 1.71f},
                 {30, 2, 1.128f}, {30, 6, 2.534f}, {4, 1, 1.128f}, {30, 1, 1.128f}};
    for (const auto& c : cases) EXPECT_EQ(shortrun::D2Star(c.g, c.n), c.d2) << c.g << " " << c.n;
}

// The factor is a step table and not a formula: counts 2 and 5 share 0.94, and 6 and 10 share
// 0.9727.
TEST(Factors, C4ByCount) {
    const std::pair<int, float> cases[] = {
        {2, 0.94f},    {5, 0.94f},    {6, 0.9727f},  {10, 0.9727f}, {11, 0.9754f}, {19, 0.9862f},
        {20, 0.9892f}, {29, 0.9915f}, {34, 0.9927f}, {49, 0.9949f}, {74, 0.9965f}, {75, 0.9975f}};
    for (const auto& [count, c4] : cases) EXPECT_EQ(shortrun::C4(count), c4) << count;
}

// Arriving at product 3 does not yet set the last flag. The fourth call finds nothing further,
// keeps current at 3 and sets the flag to 'T'.
TEST(SharedRoutines, NextProductWalksAndStopsAtTheLast) {
    char first = 'F', last = 'F';
    int current = 0;
    std::vector<int> walked;
    for (int i = 0; i < 4; ++i) {
        shortrun::NextProduct(first, current, last, 3);
        walked.push_back(current);
        EXPECT_EQ(last, i == 3 ? 'T' : 'F') << i;
    }
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 3}));
}

// The key argument carries the answer: N turns it into a space, and Y leaves the caller's '<' in
// place. The prompt's cells are blank again afterwards.
TEST(SharedRoutines, ConfirmYesNoIgnoresOtherKeys) {
    Program p({"x", f2, "n"});
    char key = '<';
    shortrun::ConfirmYesNo(p.state, key);
    EXPECT_EQ(key, ' ');
    EXPECT_EQ(p.m.at(18, 49, 20), std::string(20, ' '));
    Program q({"y"});
    key = '<';
    shortrun::ConfirmYesNo(q.state, key);
    EXPECT_EQ(key, '<');
}

TEST(SharedRoutines, EnteredNumbers) {
    // The byte 0xFE fills unused places of an entry field and does not count as a digit, so a
    // field of nothing but filler reads as 0.
    EXPECT_EQ(shortrun::entered_number("12\xFE"), 12);
    EXPECT_EQ(shortrun::entered_number("2.5"), 2);  // halves to even
    EXPECT_EQ(shortrun::entered_number("\xFE\xFE\xFE"), 0);
    EXPECT_EQ(shortrun::entered_number("99999"), 0);  // outside the 16-bit range: refused
    EXPECT_EQ(shortrun::entered_number("-3"), -3);
}

}  // namespace
