// EditField over a scripted keyboard: typing, the edit keys at their limits, the field types,
// the exit keys, the blinking cursor of the "H" display and the gauge import's form.
#include <gtest/gtest.h>

#include "support/fake_machine.h"
#include "tvx/edit_field.h"

namespace {

using support::FakeMachine;

// Cells are compared byte for byte, so the marker of an unused cell and the cursor block are given
// as single-byte screen codes.
const std::string fill = "\xFE";
const std::string block = "\xDB";
const std::string enter = "\r";
const std::string esc = "\x1b";
std::string ext(int scan) {
    return pc::extended(scan);
}
const std::string left = ext(pc::key::left), right = ext(pc::key::right), home = ext(pc::key::home),
                  end = ext(pc::key::end), ins = ext(pc::key::ins), del = ext(pc::key::del),
                  up = ext(pc::key::up), f2 = ext(pc::key::f2);
const std::string backspace = "\b";

// The screen cells are kept apart from the text because the two can differ: an untouched "ab" is
// returned as "AB" while the screen still shows "ab".
struct Result {
    std::string text, last_key, field;  // field: the screen cells of the field after the call
};

// Runs one EditField call at row 5, column 10 of a fresh machine, with the cancel flag off and the
// default look. EditField changes r.text in place, and the cells are read while the machine still
// exists. Each key list in these tests ends with a key that ends the entry.
Result edit(const std::string& initial, int width, const std::string& type,
            std::vector<std::string> keys, const std::string& exit_keys = "",
            const std::string& exit_first = "") {
    FakeMachine m(std::move(keys));
    Result r;
    r.text = initial;
    float cancel = 0;
    tvx::EditField(*m.machine, 5, 10, r.text, width, exit_keys, type, r.last_key, exit_first,
                   cancel, tvx::EditFieldLook{});
    r.field = m.at(5, 10, width);
    return r;
}

struct Case {
    const char* name;
    std::string initial;
    int width;
    std::string type;
    std::vector<std::string> keys;
    std::string text, field;
};

TEST(EditField, TypingAndEditKeys) {
    // The cursor starts on the first cell, so typing overwrites the initial text from there. In
    // the numeric row the keys 1 a - + . 2 e leave "1-+.2": a and e are dropped without moving the
    // cursor, and five characters in six cells leave one fill.
    const Case cases[] = {
        {"untouched field comes back upper-cased", "ab", 3, "C", {enter}, "AB", "ab" + fill},
        {"overtype leaves the third blank", "   ", 3, "N", {"1", "2", enter}, "12 ", "12 "},
        {"fill characters are overtyped",
         fill + fill + fill,
         3,
         "N",
         {"7", enter},
         "7" + fill + fill,
         "7" + fill + fill},
        {"typing into a full field behind it does nothing",
         "",
         2,
         "N",
         {"1", "2", "3", enter},
         "12",
         "12"},
        {"End on a full field, then typing does nothing",
         "AB",
         2,
         "C",
         {end, "C", enter},
         "AB",
         "AB"},
        {"Left at the first cell stays there", "AB", 3, "C", {left, "x", enter}, "XB", "XB" + fill},
        {"Del behind the last character does nothing",
         "AB",
         3,
         "C",
         {end, del, enter},
         "AB",
         "AB" + fill},
        {"Ins with a full field does nothing", "ABC", 3, "C", {ins, enter}, "ABC", "ABC"},
        {"Backspace at the first cell does nothing",
         "AB",
         3,
         "C",
         {backspace, enter},
         "AB",
         "AB" + fill},
        {"Del removes the character under the cursor",
         "ABC",
         4,
         "C",
         {right, del, enter},
         "AC",
         "AC" + fill + fill},
        {"Ins puts a blank under the cursor, which stays",
         "AC",
         3,
         "C",
         {right, ins, "b", enter},
         "ABC",
         "ABC"},
        {"Backspace removes the character left of the cursor",
         "ABC",
         4,
         "C",
         {end, backspace, enter},
         "AB",
         "AB" + fill + fill},
        {"Home goes to the first cell", "ABC", 3, "C", {end, home, "x", enter}, "XBC", "XBC"},
        {"Right stops behind the last character",
         "A",
         3,
         "C",
         {right, right, "b", enter},
         "AB",
         "AB" + fill},
        {"a lower-case letter is shown and stored upper-cased",
         "",
         2,
         "C",
         {"a", enter},
         "A",
         "A" + fill},
        {"letters are refused in a numeric field; signs and points anywhere",
         "",
         6,
         "N",
         {"1", "a", "-", "+", ".", "2", "e", enter},
         "1-+.2",
         "1-+.2" + fill},
        {"a field type other than N and C takes no characters",
         "",
         2,
         "X",
         {"1", "a", enter},
         "",
         fill + fill},
        {"an extended key neither edit nor exit key is ignored",
         "AB",
         3,
         "C",
         {up, "x", enter},
         "XB",
         "XB" + fill},
        {"a character field takes blank to tilde only",
         "",
         3,
         "C",
         {" ", "~", std::string(1, '\x7f'), std::string(1, '\x01'), enter},
         " ~",
         " ~" + fill},
    };
    for (const Case& c : cases) {
        // "<" lists F2, which no row presses, so the row with Up shows that a key missing from a
        // non-empty list is skipped and the entry goes on.
        const Result r = edit(c.initial, c.width, c.type, c.keys, "<");
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.field, c.field) << c.name;
        EXPECT_EQ(r.last_key, enter) << c.name;
    }
}

// Random typing and editing: the text never outgrows the field, holds only upper-cased
// characters the field type takes (and the blanks Ins puts in), and the field's cells begin
// with it.
TEST(EditField, RandomEditingKeepsTextAndFieldInStep) {
    // Up and F2 are in the pool as keys to be ignored, which holds because no exit keys are passed
    // below.
    const std::vector<std::string> pool = {"a",  "Z",   "7",  "-", ".", " ", "~", backspace,
                                           left, right, home, end, ins, del, up,  f2};
    // The fixed seed replays the same 300 runs each time, so the run number in a failure message
    // is enough to find the case again. The product wraps in unsigned arithmetic, and the low bits
    // are shifted out because they repeat after short periods in such a generator. n must not be
    // zero.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int run = 0; run < 300; ++run) {
        const int width = 1 + static_cast<int>(next(6));
        const std::string type = next(2) == 0 ? "C" : "N";
        std::vector<std::string> keys;
        // n is drawn once, giving 0 to 24 keys; drawing it in the condition would change the bound
        // at each pass and use up numbers meant for the keys.
        for (unsigned k = 0, n = next(25); k < n; ++k)
            keys.push_back(pool[next(static_cast<unsigned>(pool.size()))]);
        keys.push_back(enter);
        const Result r = edit("", width, type, keys, "");
        ASSERT_LE(static_cast<int>(r.text.size()), width) << run;
        for (char c : r.text) {
            EXPECT_FALSE(c >= 'a' && c <= 'z') << run;
            if (type == "N") {
                EXPECT_NE(std::string("0123456789-+. ").find(c), std::string::npos) << run;
            }
        }
        EXPECT_EQ(r.field.substr(0, r.text.size()), r.text) << run;
    }
}

TEST(EditField, EndingKeys) {
    EXPECT_EQ(edit("ab", 3, "C", {esc}).last_key, esc);
    // A listed exit key ends the entry and comes back as two bytes; the text is upper-cased.
    Result r = edit("ab", 3, "C", {"c", f2}, "<");
    EXPECT_EQ(r.last_key, f2);
    EXPECT_EQ(r.text, "CB");
    // Without "<" listed, F2 is ignored.
    EXPECT_EQ(edit("ab", 3, "C", {f2, enter}).last_key, enter);
    // An edit key that is also listed keeps its editing meaning unless ExitKeysFirst is "Y".
    EXPECT_EQ(edit("ab", 3, "C", {end, left, "x", enter}, "K").text, "AX");
    // End is not in the list and still moves behind the b; Left is listed and now ends the entry
    // instead of moving, with the text upper-cased as on Enter.
    r = edit("ab", 3, "C", {end, left}, "K", "Y");
    EXPECT_EQ(r.last_key, left);
    EXPECT_EQ(r.text, "AB");
}

// The cell under the cursor at every keyboard poll of a field at (5, 10).
std::vector<std::string> cursor_cell_at_polls(const std::string& initial, int empty_polls,
                                              const std::string& display_h_keys_before = "") {
    // An empty string stands for a poll that finds no key. The watched row is recorded at each
    // poll, so the result has one cell for the key given first, if there is one, one per empty
    // poll and one for Enter.
    std::vector<std::string> keys;
    if (!display_h_keys_before.empty()) keys.push_back(display_h_keys_before);
    for (int i = 0; i < empty_polls; ++i) keys.push_back("");
    keys.push_back(enter);
    FakeMachine m(keys);
    m.backend->watched_row = 5;
    std::string text = initial, last_key;
    float cancel = 0;
    tvx::EditFieldLook look;
    look.blinking_cursor = true;
    tvx::EditField(*m.machine, 5, 10, text, 4, "", "C", last_key, "", cancel, look);
    // col counts from 0, so 9 is column 10. A key given first is taken to put the cursor behind
    // the text: for "AB" and End that is 9 + 2 = 11, column 12. With a key that leaves the cursor
    // elsewhere this would watch the wrong cell.
    const std::size_t col = 9 + (display_h_keys_before.empty() ? 0 : initial.size());
    std::vector<std::string> cells;
    for (const std::string& row : m.backend->watched_at_waits) cells.push_back(row.substr(col, 1));
    return cells;
}

TEST(EditField, BlinkingCursorAlternatesWhileNoKeyIsPressed) {
    const int polls = 4 * tvx::blink_phase_polls;
    // On the first character: the block, then the character, in phases of equal length.
    std::vector<std::string> cells = cursor_cell_at_polls("AB", polls);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(polls + 1));
    EXPECT_EQ(cells[0], "A");  // the first poll comes before any blink
    std::vector<std::string> expected;
    // Empty poll i shows its effect in cells[i + 1], since what is drawn after one poll is seen at
    // the next. Phases 0 and 2 show the block, phases 1 and 3 the letter.
    for (int i = 0; i < polls; ++i)
        expected.push_back(((i / tvx::blink_phase_polls) % 2 == 0) ? block : "A");
    EXPECT_EQ(std::vector<std::string>(cells.begin() + 1, cells.end()), expected);
    // Behind the last character the block alternates with a blank (not the fill character).
    cells = cursor_cell_at_polls("AB", polls, end);
    // Entry 0 belongs to the poll that delivers End. At entry 1 the cursor has moved but no empty
    // poll has passed, so the cell still holds fill; the block appears at entry 2 and gives way
    // one phase later.
    EXPECT_EQ(cells[1], fill);
    EXPECT_EQ(cells[2], block);
    EXPECT_EQ(cells[2 + tvx::blink_phase_polls], " ");
}

TEST(EditField, NoBlinkWithoutTheBlinkingCursor) {
    FakeMachine m({"", "", "", enter});
    m.backend->watched_row = 5;
    std::string text = "AB", last_key;
    float cancel = 0;
    tvx::EditField(*m.machine, 5, 10, text, 4, "", "C", last_key, "", cancel, {});
    for (const std::string& row : m.backend->watched_at_waits) EXPECT_EQ(row.substr(9, 1), "A");
}

TEST(EditField, CancelFlagEndsTheCallAtOnce) {
    FakeMachine m({"x", "y", enter});
    std::string text = "ab", last_key;
    float cancel = 1;
    tvx::EditField(*m.machine, 5, 10, text, 3, "", "C", last_key, "", cancel, {});
    EXPECT_EQ(last_key, "x");  // what the poll gave, not typed
    EXPECT_EQ(text, "ab");     // not upper-cased
    // The call clears the flag, so it cancels one entry and must be set again to cancel another.
    EXPECT_EQ(cancel, 0.0f);
    EXPECT_EQ(m.backend->keys_left(), 2u);
}

TEST(EditField, GaugeImportFormDrawsTwoBlanksBehindTheField) {
    for (auto form : {tvx::EditFieldForm::short_run, tvx::EditFieldForm::gauge_import}) {
        FakeMachine m({enter});
        m.machine->screen().locate(5, 10);
        // The row is filled beyond the field so that overwritten cells can be told from untouched
        // ones: the field covers columns 10 to 12, the two blanks fall on 13 and 14, and column 15
        // must keep its X.
        m.machine->screen().print("XXXXXXXX");
        std::string text = "1", last_key;
        float cancel = 0;
        tvx::EditFieldLook look;
        look.form = form;
        tvx::EditField(*m.machine, 5, 10, text, 3, "", "N", last_key, "", cancel, look);
        EXPECT_EQ(m.at(5, 10, 6), form == tvx::EditFieldForm::gauge_import
                                      ? "1" + fill + fill + "  " + "X"
                                      : "1" + fill + fill + "XXX");
    }
}

}  // namespace
