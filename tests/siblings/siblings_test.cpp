// The stand-ins: the suite menu, the quality manager with its sample plot, the Weibull data
// entry stand-in's library listing, and the walk from the suite menu through the reliability
// programs and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "siblings.h"
#include "suite_fixture.h"
#include "tvx/bytes.h"

namespace {

using support::cells;
using support::wide;

// The "--- start program=NAME" lines of a transcript, in order.
std::vector<std::string> started_programs(const std::string& transcript) {
    std::vector<std::string> names;
    std::istringstream in(transcript);
    std::string line;
    const std::string tag = "--- start program=";
    while (std::getline(in, line)) {
        // The tag has to open the line. Its length, 18, is where the name starts, and the name
        // ends at the next space; with no space the count given to substr is larger than what is
        // left, so the name runs to the end of the line.
        if (line.rfind(tag, 0) == 0)
            names.push_back(line.substr(tag.size(), line.find(' ', tag.size()) - tag.size()));
    }
    return names;
}

// A current-layout library with two parts; the first has two studies.
std::string two_part_library() {
    // Three records of 150 bytes. The part records start as spaces, so whatever is not set below
    // is blank, while the header starts as zero bytes.
    tvx::Bytes header(150, 0), first(150, ' '), second(150, ' ');
    tvx::put_i16(header, 0, 2);
    header[2] = 'T';
    tvx::put_text(first, 0, 16, "PUMP-7");
    tvx::put_text(first, 16, 10, "BEARING");
    tvx::put_i16(first, 26, 2);
    // Study entries follow from offset 28 in steps of 13: the date at 28 with its size at 38, then
    // the date at 41 with its size at 51. Byte 40 keeps its space fill.
    tvx::put_text(first, 28, 10, "03-04-1991");
    tvx::put_i16(first, 38, 12);
    tvx::put_text(first, 41, 10, "05-06-1992");
    tvx::put_i16(first, 51, 7);
    tvx::put_text(second, 0, 16, "VALVE-2");
    tvx::put_text(second, 16, 10, "SEAL");
    // The zero has to be written out: the two spaces of the fill would read as 0x2020, which is
    // 8224 studies.
    tvx::put_i16(second, 26, 0);
    std::string bytes;
    for (const tvx::Bytes* rec : {&header, &first, &second}) bytes.append(rec->begin(), rec->end());
    return bytes;
}

TEST(HubMain, MenuStartsEachChoiceOrLeaves) {
    struct Case {
        std::string keys, started;
        int status;
    };
    const Case cases[] = {
        // The item number, then Enter, as in the suite's menus.
        {"1<Enter>", "KX-MAN\n", 0},
        {"2<Enter>", "LIFEMENU\n", 0},
        {"2", "", 3},                      // nothing happens before Enter
        {"9<Enter>x<BS>3<Enter>", "", 0},  // other items do nothing; 3 leaves to the shell
        {"<F1><F2>", "", 0},               // F2 leaves to the shell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A new installation for each case, so a started.txt left by one case cannot satisfy the
        // next.
        fixture::Install install;
        install.fake_program("KX-MAN");
        install.fake_program("LIFEMENU");
        // Dumping before the first key puts the untouched menu in screen 1, whatever the keys do
        // afterwards.
        support::RunResult result = install.run("HUB-MAIN", "<Dump>" + c.keys);
        EXPECT_EQ(result.status, c.status) << result.err;
        // A case that starts nothing may leave no started.txt, so a missing file counts as an
        // empty list.
        EXPECT_EQ(install.exists("work/started.txt") ? install.read("work/started.txt") : "",
                  c.started);
        std::string first = support::screen_of(result.transcript, 1);
        EXPECT_NE(first.find("HUB-MAIN  -  SUITE MENU  (STAND-IN)"), std::string::npos) << first;
        // Widths count screen cells, not bytes: the block character takes three bytes in UTF-8 but
        // one cell, which makes this text 16 wide.
        EXPECT_EQ(cells(first, 13, 10, 16), wide("ENTER ITEM No. \u2588"));
        EXPECT_EQ(cells(first, 22, 10, 60),
                  wide("TYPE THE ITEM No. AND PRESS ENTER;  F2 \u2588 LEAVES TO THE SHELL"));
    }
}

TEST(HubMain, AProgramThatCannotBeStartedIsNamed) {
    fixture::Install install;
    // No fake is made here and TALVEX_PATH names only the fakes folder, so KX-MAN cannot be found.
    // The dump comes after the failed start and before 3, so it catches the message while the menu
    // is still up.
    support::RunResult result = install.run("HUB-MAIN", "1<Enter><Dump>3<Enter>",
                                            {{"TALVEX_PATH", install.fakes.string()}});
    EXPECT_EQ(result.status, 0);
    std::string s = support::screen_of(result.transcript, 1);
    EXPECT_EQ(cells(s, 25, 3, 38), wide("CANNOT START KX-MAN: PROGRAM NOT FOUND"));
}

TEST(KxMan, SamplePlotIsPrintedThroughPlotprnAndKxManComesBack) {
    fixture::Install install;
    support::RunResult result = install.run("KX-MAN", "1");
    EXPECT_EQ(result.status, 3) << result.err;  // the second KX-MAN waits for a key
    EXPECT_EQ(started_programs(result.transcript),
              (std::vector<std::string>{"KX-MAN", "PLOTPRN", "PP", "KX-MAN"}));
    std::string sample;
    // The expected print job is rebuilt from the plot's own lines, each closed with CR LF, and its
    // size also gives the byte count in the LAST PLOT record below.
    for (const std::string& line : siblings::sample_plot_lines()) sample += line + "\r\n";
    EXPECT_EQ(install.read("work/printer/job-0001.prn"), sample);
    EXPECT_FALSE(install.exists("work/PLOT.PLT"));
    std::string s = support::screen_of(result.transcript, -1);
    const std::string record =
        "LAST PLOT: PRINTED PLOT.PLT, " + std::to_string(sample.size()) + " BYTES";
    EXPECT_EQ(cells(s, 4, 3, record.size()), wide(record)) << s;
}

TEST(KxMan, SecondChoiceGoesBackToHubMain) {
    fixture::Install install;
    install.fake_program("HUB-MAIN");
    // The x must leave the menu as it is, and 2 acts at once, without the Enter that HUB-MAIN asks
    // for.
    support::RunResult result = install.run("KX-MAN", "x2");
    EXPECT_EQ(install.read("work/started.txt"), "HUB-MAIN\n");
    EXPECT_NE(
        support::screen_of(result.transcript, 1).find("KX-MAN  -  QUALITY MANAGER  (STAND-IN)"),
        std::string::npos);
}

TEST(Weibull, ListsPartsAndStudiesUnderTheDataPathAndReturnsToLifemenu) {
    fixture::Install install;
    install.fake_program("LIFEMENU");
    install.write("work/WBL.CNF", fixture::wbl_cnf("WDATA\\", "C", "LAB"));
    // The set-up line names the folder with a backslash while the file is written with slashes, so
    // the listing also shows that the program maps one to the other.
    install.write("work/WDATA/LIBRARY.W", two_part_library());
    support::RunResult result = install.run("WEIBULL", "<Dump>x");
    std::string s = support::screen_of(result.transcript, 1);
    EXPECT_EQ(cells(s, 3, 3, 17), wide("DATA PATH: WDATA\\"));
    const char* expected[] = {
        "1. PUMP-7            BEARING     STUDIES: 2",
        "      1. 03-04-1991  SIZE: 12",
        "      2. 05-06-1992  SIZE: 7",
        "2. VALVE-2           SEAL        STUDIES: 0",
    };
    int r = 5;
    for (const char* line : expected) {
        // Rows run from 5 down, one for each part or study, and only the width of the expected
        // text is compared.
        EXPECT_EQ(cells(s, r, 3, std::string(line).size()), wide(line)) << "row " << r;
        ++r;
    }
    EXPECT_EQ(install.read("work/started.txt"), "LIFEMENU\n");
}

TEST(Weibull, AMissingLibraryIsReportedNotCreated) {
    fixture::Install install;
    install.write("work/WBL.CNF", fixture::wbl_cnf("WDATA\\", "C", "LAB"));
    // The folder is made so that the library file alone is missing.
    std::filesystem::create_directories(install.work / "WDATA");
    support::RunResult result = install.run("WEIBULL", "");
    std::string s = support::screen_of(result.transcript, -1);
    EXPECT_EQ(cells(s, 5, 3, 32), wide("NO LIBRARY.W UNDER THE DATA PATH"));
    EXPECT_FALSE(install.exists("work/WDATA/LIBRARY.W"));
}

TEST(SuiteWalk, FromHubMainThroughEachReliabilityProgramAndBack) {
    // Checked before anything runs, so an unbuilt program is named here rather than showing up as
    // a walk that stops halfway.
    for (const char* program : {"LIFEPLOT", "LIFEXCHG"}) {
        ASSERT_TRUE(std::filesystem::exists(std::string(TALVEX_BIN_DIR) + "/" + program))
            << program << " is not built yet: this walk needs the real program";
    }
    fixture::Install install;
    install.write("work/WBL.CNF", fixture::wbl_cnf("WDATA\\", "C", "LAB"));
    install.write("work/WDATA/LIBRARY.W", two_part_library());
    // HUB-MAIN 2 -> LIFEMENU 1 -> WEIBULL (any key) -> LIFEMENU 2 -> LIFEPLOT F2 -> LIFEMENU 3
    // -> LIFEXCHG F2 -> LIFEMENU F2 -> HUB-MAIN 3 (leave).
    support::RunResult result = install.run("HUB-MAIN",
                                            "2<Enter>"
                                            "1<Enter>"
                                            "x"
                                            "2<Enter>"
                                            "<F2>"
                                            "3<Enter>"
                                            "<F2>"
                                            "<F2>"
                                            "3<Enter>");
    EXPECT_EQ(result.status, 0) << result.err;
    // Each return to a menu is a start of its own, so LIFEMENU appears four times and HUB-MAIN
    // twice.
    EXPECT_EQ(started_programs(result.transcript),
              (std::vector<std::string>{"HUB-MAIN", "LIFEMENU", "WEIBULL", "LIFEMENU", "LIFEPLOT",
                                        "LIFEMENU", "LIFEXCHG", "LIFEMENU", "HUB-MAIN"}));
}

}  // namespace
