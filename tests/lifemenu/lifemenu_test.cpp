// The Weibull main menu: its screen, the item entry, the hand-overs and the start-up failures.
#include <gtest/gtest.h>

#include "suite_fixture.h"

namespace {

using support::cells;
using support::wide;

const std::string heading = "RELIABILITY LAB";

// LIFEMENU looks for WBL.CNF in its working directory, so the constructor writes it before a test
// can call run. The display letter decides how the menu is drawn: the default "C" gives the text
// screen and "H" the graphics one.
struct MenuInstall : fixture::Install {
    explicit MenuInstall(const std::string& display = "C") {
        write("work/WBL.CNF", fixture::wbl_cnf("WDATA\\", display, heading));
    }
};

TEST(LifemenuScreen, MenuScreenAtItsRowsAndColumns) {
    MenuInstall install;
    std::string keys =
        support::read_file(std::string(TALVEX_SOURCE_DIR) + "/tests/lifemenu/menu.keys");
    support::RunResult result = install.run("LIFEMENU", keys);
    EXPECT_EQ(result.status, 3) << result.err;  // waits at the item entry when the keys run out
    support::expect_golden("lifemenu/menu.golden", result.transcript);

    // Index -1 picks the last screen in the transcript, here the menu as it stood when the keys
    // ran out.
    std::string s = support::screen_of(result.transcript, -1);
    EXPECT_EQ(cells(s, 1, 24, heading.size()), wide(heading));  // (62 - 15) / 2 = 23.5 -> 24
    EXPECT_EQ(cells(s, 6, 5, 39), wide("WEIBULL RELIABILITY MAIN SELECTION MENU"));
    EXPECT_EQ(cells(s, 11, 5, 22), wide("1) DATA ENTRY/ANALYSIS"));
    EXPECT_EQ(cells(s, 12, 5, 20), wide("2) MULTIPLE ANALYSIS"));
    EXPECT_EQ(cells(s, 13, 5, 22), wide("3) IMPORT/EXPORT FILES"));
    // The block character counts as one cell, so the width is 2 + 1 + 1 + 13 = 17.
    EXPECT_EQ(cells(s, 17, 55, 17), U"F1\u2588 SET DATA PATH");
    EXPECT_EQ(cells(s, 20, 55, 14), wide("ENTER ITEM No."));
    EXPECT_EQ(cells(s, 20, 72, 1), U"\u2588");
    // The label takes 19 cells and the path from WBL.CNF 6, which makes 25.
    EXPECT_EQ(cells(s, 20, 2, 25), wide("Current Data Path: WDATA\\"));
    EXPECT_EQ(cells(s, 25, 5, 12), U"F2 \u2588 TO EXIT");
    // Main box 1-48 x 7-22 and prompt box 50-80 x 16-22.
    EXPECT_EQ(cells(s, 7, 1, 1) + cells(s, 7, 48, 1), U"\u2554\u2557");
    // Two single cells are joined so that one comparison covers both corners of an edge.
    EXPECT_EQ(cells(s, 22, 1, 1) + cells(s, 22, 48, 1), U"\u255a\u255d");
    EXPECT_EQ(cells(s, 16, 50, 1) + cells(s, 16, 80, 1), U"\u2554\u2557");
    EXPECT_EQ(cells(s, 22, 50, 1) + cells(s, 22, 80, 1), U"\u255a\u255d");
}

TEST(LifemenuScreen, MonochromeDisplayDrawsTheMenuInGraphicsMode) {
    MenuInstall install("H");
    support::RunResult result = install.run("LIFEMENU", "");
    std::string s = support::screen_of(result.transcript, -1);
    // The mode stands in the dump's own text, so the whole dump is searched instead of a cell.
    EXPECT_NE(s.find("mode=720x348"), std::string::npos) << s;
    EXPECT_EQ(cells(s, 6, 5, 39), wide("WEIBULL RELIABILITY MAIN SELECTION MENU"));
}

TEST(LifemenuScreen, OverlongHeadingAndPathKeepTheFrame) {
    // 60 + 20 = 80 characters, exactly one screen row. The 17 more in full_heading must be cut on
    // screen but kept in the file.
    const std::string long_heading = std::string(60, 'H') + "-AND-MORE-THAN-SIXTY";
    const std::string full_heading = long_heading + "-CUT-AT-COLUMN-80";
    const std::string long_path = "DATA\\" + std::string(40, 'P') + "\\";
    fixture::Install install;
    install.write("work/WBL.CNF", fixture::wbl_cnf(long_path, "C", full_heading));
    // The path typed after F1 names this directory, relative to the working directory, so it has
    // to exist before the run.
    std::filesystem::create_directories(install.work / "NEW");
    support::RunResult result = install.run("LIFEMENU", "<Dump><F1>new<Enter>");
    // Index 1 is the screen taken by <Dump>, while the long path is still in force.
    std::string first = support::screen_of(result.transcript, 1);
    EXPECT_EQ(support::row_of(first, 1), wide(long_heading));
    // An empty second row shows that the cut heading did not wrap.
    EXPECT_EQ(support::row_of(first, 2), std::u32string(80, U' '));
    EXPECT_EQ(cells(first, 20, 48, 1), U"\u2551");
    EXPECT_EQ(cells(first, 20, 55, 14), wide("ENTER ITEM No."));
    // The label and path need 19 + 46 = 65 cells, but the box leaves columns 2 to 47, which is 46.
    // One more character would overwrite the border in column 48.
    EXPECT_EQ(cells(first, 20, 2, 46), wide(("Current Data Path: " + long_path).substr(0, 46)));
    // The heading goes back to the file whole.
    EXPECT_EQ(install.read("work/WBL.CNF"), fixture::wbl_cnf("NEW\\", "C", full_heading));
}

TEST(LifemenuItems, EachItemHandsOverAfreshAndOthersAreRefused) {
    struct Case {
        std::string keys, program;
    };
    const Case cases[] = {
        {"1<Enter>", "WEIBULL"},
        {"2<Enter>", "LIFEPLOT"},
        {"3<Enter>", "LIFEXCHG"},
        // 0, 4, letters (either case), punctuation and an empty entry offer the bar again.
        {"0<Enter>4<Enter>x<Enter>X<Enter>.<Enter><Enter><Up>3<Enter>", "LIFEXCHG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuInstall install;
        // All four programs exist as fakes, so a wrong choice shows up as a wrong name in
        // started.txt and not as a failed start.
        for (const char* name : {"WEIBULL", "LIFEPLOT", "LIFEXCHG", "HUB-MAIN"})
            install.fake_program(name);
        support::RunResult result = install.run("LIFEMENU", c.keys);
        EXPECT_EQ(result.status, 0) << result.err;
        // The fakes append their names, so an exact match also proves that a single program was
        // started, once. This needs the new installation made for each case.
        EXPECT_EQ(install.read("work/started.txt"), c.program + "\n");
        EXPECT_NE(result.transcript.find("--- handover from=LIFEMENU to=" + c.program + " fresh"),
                  std::string::npos)
            << result.transcript;
    }
}

TEST(LifemenuItems, F2ShowsPleaseWaitAndHandsOverToHubMain) {
    MenuInstall install;
    install.fake_program("HUB-MAIN");
    support::RunResult result = install.run("LIFEMENU", "<F2>");
    EXPECT_EQ(install.read("work/started.txt"), "HUB-MAIN\n");
    std::string s = support::screen_of(result.transcript, -1);  // the dump right before hand-over
    for (int r = 1; r <= 25; ++r) {
        std::u32string expected(80, U' ');
        // replace counts from 0, so the text covers columns 34 to 44. Comparing all 25 rows in
        // full also catches remains of the menu.
        if (r == 10) expected.replace(33, 11, U"PLEASE WAIT");
        EXPECT_EQ(support::row_of(s, r), expected) << "row " << r;
    }
}

TEST(LifemenuFailures, FatalFailuresShowTheSystemErrorLineAndEnd) {
    struct Case {
        std::string name, config, keys, line;
    };
    const Case cases[] = {
        {"no WBL.CNF", "", "x", "SYSTEM ERROR #  53  AT LINE #  3020 .  PRESS ANY KEY TO EXIT."},
        {"two items only", "\"WDATA\\\",\"C\"\r\n", "x",
         "SYSTEM ERROR #  62  AT LINE #  3020 .  PRESS ANY KEY TO EXIT."},
        {"program missing", fixture::wbl_cnf("", "C", heading), "1<Enter>x",
         "SYSTEM ERROR #  53  AT LINE #  3300 .  PRESS ANY KEY TO EXIT."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Install install;
        // An empty config stands for a file that does not exist, not for an empty file. That is
        // also why the plain Install is used here: MenuInstall would write a valid one.
        if (!c.config.empty()) install.write("work/WBL.CNF", c.config);
        // Only the empty fakes folder: WEIBULL cannot be found.
        support::RunResult result =
            install.run("LIFEMENU", c.keys, {{"TALVEX_PATH", install.fakes.string()}});
        // Status 1 sets a fatal error apart from a hand-over, which ends with 0, and from running
        // out of keys, which ends with 3.
        EXPECT_EQ(result.status, 1) << result.err;
        std::string s = support::screen_of(result.transcript, -1);
        EXPECT_EQ(cells(s, 25, 1, c.line.size()), wide(c.line)) << s;
        EXPECT_EQ(result.transcript.find("--- handover"), std::string::npos);
    }
}

}  // namespace
