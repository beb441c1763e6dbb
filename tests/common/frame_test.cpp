// The reliability screen frame and bar entry on the real screen model.
#include "tvx/frame.h"

#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "support/fake_machine.h"

namespace {

using support::FakeMachine;
using support::padded;

// The expected columns fit 31 minus half the length, with a half rounded to the even column:
// length 1 gives 30.5 and so 30, length 3 gives 29.5 and also 30, length 5 gives 28.5 and so 28.
// Length 61 would give column 0 and length 100 a negative one, so both stay at 1.
TEST(ScreenFrame, HeadingColumnIsCentredHalvesToEven) {
    const std::pair<std::size_t, int> cases[] = {
        {0, 31}, {1, 30}, {2, 30}, {3, 30}, {5, 28}, {7, 28}, {60, 1}, {61, 1}, {100, 1},
    };
    for (const auto& [length, column] : cases)
        EXPECT_EQ(tvx::heading_column(std::string(length, 'H')), column) << length;
}

// Rows and columns count from 1, as on the screen. The cast is the same one that makes the box
// constants, so codes above 127 compare equal whether char is signed or not.
char at(FakeMachine& m, int row, int col) {
    return static_cast<char>(m.screen().cell(row, col).ch);
}

TEST(ScreenFrame, BoxesOfEachFrameType) {
    const char tl = static_cast<char>(201), tr = static_cast<char>(187);
    const char bl = static_cast<char>(200), br = static_cast<char>(188);
    const char h = static_cast<char>(205), v = static_cast<char>(186);
    for (int type : {1, 2, 3}) {
        // A new machine for each type keeps the count box of one type from showing up in the
        // checks of the next.
        FakeMachine m({});
        m.screen().print("OLD");
        tvx::ScreenFrame(m.screen(), type, "HEAD", "P-100", "LIFE");
        // HEAD has 4 letters, so it starts at column 31 - 2 = 29 behind 28 blanks. Comparing the
        // whole row also shows that OLD is gone from columns 1 to 3.
        EXPECT_EQ(m.row(1), padded(std::string(28, ' ') + "HEAD")) << "old text cleared";
        // main box 1-48 x 7-22, prompt box 50-80 x 16-22
        EXPECT_EQ(m.at(7, 1, 48), tl + std::string(46, h) + tr);
        EXPECT_EQ(at(m, 22, 1), bl);
        EXPECT_EQ(at(m, 22, 48), br);
        EXPECT_EQ(at(m, 15, 1), v);
        EXPECT_EQ(at(m, 15, 48), v);
        EXPECT_EQ(at(m, 15, 2), ' ');
        EXPECT_EQ(m.at(16, 50, 31), tl + std::string(29, h) + tr);
        EXPECT_EQ(at(m, 22, 80), br);
        EXPECT_EQ(at(m, 19, 80), v);
        // The prompt box reaches column 80, the last one, and row 22, so a cursor that wrapped or
        // a screen that moved would show just below it.
        EXPECT_EQ(at(m, 23, 1), ' ') << "nothing scrolled";
        // count box 55-75 x 10-14 only for types 2 and 3
        const bool count_box = type != 1;
        EXPECT_EQ(at(m, 10, 55), count_box ? tl : ' ');
        EXPECT_EQ(at(m, 14, 75), count_box ? br : ' ');
        EXPECT_EQ(at(m, 12, 75), count_box ? v : ' ');
        EXPECT_EQ(m.row(25),
                  padded("    F2 " + std::string(1, static_cast<char>(219)) + " TO EXIT"));
        // The part number and characteristic are passed for each type, and types 1 and 2 must
        // leave row 3 blank. The second label starts at column 31: 15 characters of part text,
        // then 15 blanks.
        EXPECT_EQ(m.row(3), type == 3 ? padded("PART NO.: P-100" + std::string(15, ' ') +
                                               "CHAR. TESTED: LIFE")
                                      : padded(""));
    }
}

// The letters run on through the alphabet, so a heading shifted by one column would not match. The
// empty second row shows that the last ten of the 90 characters are dropped and not wrapped.
TEST(ScreenFrame, LongHeadingStartsAtColumnOneAndIsCutAtEighty) {
    FakeMachine m({});
    std::string heading;
    for (int i = 0; i < 90; ++i) heading += static_cast<char>('A' + i % 26);
    tvx::ScreenFrame(m.screen(), 1, heading);
    EXPECT_EQ(m.row(1), heading.substr(0, 80));
    EXPECT_EQ(m.row(2), padded(""));
}

// One run of the bar entry: the keys fed to it, the three result fields expected back, and what
// the screen field shows afterwards.
struct BarCase {
    std::vector<std::string> keys;
    std::string text;
    bool key_exit;
    int key_code;
    std::string field_after;  // columns 72-74 of row 20 when the entry ended
};

TEST(BarEntry, EdgeCases) {
    const std::string block(1, static_cast<char>(219));
    const std::string bs(1, pc::key::backspace), enter(1, pc::key::enter);
    const BarCase cases[] = {
        // letters typed without Shift arrive upper-case: the entry sets Caps Lock
        {{"a", "b", enter}, "AB", false, 0, "AB "},
        {{"a", "B", enter}, "Ab", false, 0, "Ab "},
        {{enter}, "", false, 0, "   "},                              // Enter on empty
        {{bs, bs, "7", enter}, "7", false, 0, "7  "},                // Backspace on empty
        {{"a", "b", "c", "d", "e", enter}, "ABC", false, 0, "ABC"},  // full field
        {{"a", "b", "c", "d", bs, "x", enter}, "ABX", false, 0, "ABX"},
        {{"1", pc::extended(pc::key::up)}, "1", true, 72, "1" + block + block},  // arrow ends it
        {{pc::extended(pc::key::f2)}, "", true, 60, block + block + block},
        {{std::string(1, pc::key::esc), ",", enter}, "\x1b,", false, 0, "\x1b, "},
    };
    // With Caps Lock set, a shifted letter comes out lower-case, which is why "B" gives "b" in the
    // second case. Keys beyond the three places are dropped: after a, b, c, d a Backspace removes
    // the C, and x then takes the third place.
    for (const BarCase& c : cases) {
        FakeMachine m(c.keys);
        tvx::BarResult r = tvx::BarEntry(*m.machine, 20, 72, 3);
        EXPECT_EQ(r.EntryText, c.text);
        EXPECT_EQ(r.KeyExit, c.key_exit);
        // The code is 0 when Enter ends the entry; an extended key ends it with KeyExit set and
        // its own code, 72 for the up arrow.
        EXPECT_EQ(r.KeyCode, c.key_code);
        // Enter blanks the unused places of the bar, while an extended key leaves the blocks
        // standing.
        EXPECT_EQ(m.at(20, 72, 3), c.field_after);
        EXPECT_EQ(at(m, 20, 71), ' ');
        EXPECT_EQ(at(m, 20, 75), ' ');
    }
}

TEST(BarEntry, BarAsTheUserSeesItWhileTyping) {
    const std::string block(1, static_cast<char>(219));
    const std::string bs(1, pc::key::backspace);
    FakeMachine m({"a", "b", "c", "d", bs, bs, std::string(1, pc::key::enter)});
    // The row must be chosen before the entry starts, because the backend records it at each wait
    // for a key.
    m.backend->watched_row = 20;
    tvx::BarEntry(*m.machine, 20, 72, 3);
    std::vector<std::string> seen;
    // Offset 71 in the row text is screen column 72. Seven keys give seven pictures, each taken
    // before its key is handled: the first is the empty bar, the fifth still reads ABC because "d"
    // found no place, and the effect of Enter is not among them.
    for (const std::string& row : m.backend->watched_at_waits) seen.push_back(row.substr(71, 3));
    const std::vector<std::string> expected = {
        block + block + block, "A" + block + block, "AB" + block, "ABC", "ABC",
        "AB" + block,          "A" + block + block,
    };
    EXPECT_EQ(seen, expected);
}

TEST(BarEntry, KeyboardStepSetsCapsAndNumLock) {
    FakeMachine with_step({"y", std::string(1, pc::key::enter)});
    EXPECT_EQ(tvx::BarEntry(*with_step.machine, 20, 72, 1).EntryText, "Y");
    // The lock flags are still set after the entry has returned; the entry does not put the old
    // state back.
    EXPECT_EQ(with_step.machine->keyboard().locks().flags, 0x60);

    FakeMachine without({"y", std::string(1, pc::key::enter)});
    EXPECT_EQ(tvx::BarEntry(*without.machine, 20, 72, 1, tvx::KeyboardStep::leave_locks).EntryText,
              "y");
    EXPECT_EQ(without.machine->keyboard().locks().flags, 0);
}

TEST(KeyWaits, WaitKeyUpperCasesOrdinaryKeysOnly) {
    FakeMachine m({"q", "7", pc::extended(pc::key::ctrl_left), "x", pc::extended(pc::key::f10)});
    EXPECT_EQ(tvx::WaitKey(*m.machine), "Q");
    EXPECT_EQ(tvx::WaitKey(*m.machine), "7");
    EXPECT_EQ(tvx::WaitKey(*m.machine), pc::extended(pc::key::ctrl_left));
    // The ignored "x" is still taken from the queue, so the count of keys left drops to 0 after
    // four calls for five keys.
    EXPECT_EQ(tvx::WaitExtendedKey(*m.machine), pc::key::f10);  // "x" is ignored
    EXPECT_EQ(m.backend->keys_left(), 0u);
}

}  // namespace
