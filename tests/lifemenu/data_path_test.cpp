// SetDataPath (F1 on the menu): what is accepted, how it is stored in "WBL.CNF" and shown on
// row 20, and that the existence test leaves no directory behind, inside or outside the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "lifemenu.h"
#include "suite_fixture.h"
#include "support/fake_machine.h"

namespace {

using support::cells;
using support::wide;

const std::string old_cnf = fixture::wbl_cnf("OLD\\", "C", "HEAD");

// work/DATA and work/FILE.TXT exist; drive A is root/drivea, drive C is root/drivec with a
// WDATA folder; drive B is not mapped.
struct PathInstall : fixture::Install {
    PathInstall() {
        write("work/WBL.CNF", old_cnf);
        write("work/FILE.TXT", "x");
        std::filesystem::create_directories(work / "DATA");
        std::filesystem::create_directories(root / "drivea");
        std::filesystem::create_directories(root / "drivec" / "WDATA");
    }
    support::RunResult run_menu(const std::string& keys) const {
        return run("LIFEMENU", keys,
                   {{"TALVEX_DRIVE_A", (root / "drivea").string()},
                    {"TALVEX_DRIVE_C", (root / "drivec").string()}});
    }
};

std::u32string dialog_row(const std::string& text) {
    std::u32string row = wide(text);
    row.resize(43, U' ');
    return row;
}

// Typed keys arrive upper-cased (the bar entry turns Caps Lock on), so scripts type lower case.
TEST(SetDataPath, AcceptedPathsAreStoredAndShownAsTyped) {
    struct Case {
        std::string keys, stored, shown;
    };
    const Case cases[] = {
        {"a:", "A:", "A:"},              // tested as A:\, stored without "\"
        {"data", "DATA\\", "DATA"},      // "\" appended, row 20 shows it as typed
        {"data\\", "DATA\\", "DATA\\"},  // already ends with "\"
        {"c:\\wdata", "C:\\WDATA\\", "C:\\WDATA"},
        {"data   ", "DATA\\", "DATA"},           // trailing blanks removed before the test
        {"file.txt", "FILE.TXT\\", "FILE.TXT"},  // an ordinary file passes the creation test
        {"..", "..\\", ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PathInstall install;
        const auto before = install.tree();
        support::RunResult result = install.run_menu("<F1>" + c.keys + "<Enter>");
        EXPECT_EQ(result.status, 3) << result.err;  // back at the item entry
        EXPECT_EQ(install.read("work/WBL.CNF"), fixture::wbl_cnf(c.stored, "C", "HEAD"));
        std::string s = support::screen_of(result.transcript, -1);
        for (int r = 14; r <= 21; ++r)
            EXPECT_EQ(cells(s, r, 2, 43),
                      dialog_row(r == 20 ? "Current Data Path: " + c.shown : ""))
                << "row " << r;
        EXPECT_EQ(install.tree(), before);
    }
}

TEST(SetDataPath, RefusedPathsOfferTheBarAgainAndLeaveNothingBehind) {
    const std::string missing = "SUBDIRECTORY SPECIFIED DOES NOT EXIST";
    struct Case {
        std::string keys, row21;
    };
    const Case cases[] = {
        {"newdir", missing},                          // parent exists: made and removed
        {"abcdefghijklmnopqrstuvwxyz1234", missing},  // 25 characters are kept
        {"a:\\nodir", missing},
        {"nope\\sub", ""},  // parent missing: no message
        {"b:\\data", ""},   // drive not mapped
        {"a*b", ""},        // names DOS cannot hold
        {"a\"b", ""},
        {"x<lt>y", ""},
        {" data", ""},  // a leading blank: bar again
        {"     ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        PathInstall install;
        const auto before = install.tree();
        support::RunResult result = install.run_menu("<F1>" + c.keys + "<Enter>");
        EXPECT_EQ(result.status, 3) << result.err;  // waiting in the data path entry again
        EXPECT_EQ(install.read("work/WBL.CNF"), old_cnf);
        std::string s = support::screen_of(result.transcript, -1);
        EXPECT_EQ(cells(s, 14, 20, 25), std::u32string(25, U'\u2588'));
        EXPECT_EQ(cells(s, 21, 2, 43), dialog_row(c.row21));
        EXPECT_EQ(cells(s, 20, 2, 43), dialog_row("Current Data Path: OLD\\"));  // unchanged
        EXPECT_EQ(install.tree(), before);
    }
}

TEST(SetDataPath, MessageStaysUntilAPathIsAccepted) {
    PathInstall install;
    support::RunResult result = install.run_menu("<F1>newdir<Enter><Dump>data<Enter>");
    std::string refused = support::screen_of(result.transcript, 1);
    EXPECT_EQ(cells(refused, 14, 2, 43),
              wide("Enter Data Path: ") + U" " + std::u32string(25, U'\u2588'));
    EXPECT_EQ(cells(refused, 16, 2, 40), wide("NOTE: If New Subdirectory, then MUST be "));
    EXPECT_EQ(cells(refused, 17, 2, 42), wide("      created prior to using this program."));
    EXPECT_EQ(cells(refused, 21, 2, 37), wide("SUBDIRECTORY SPECIFIED DOES NOT EXIST"));
    std::string accepted = support::screen_of(result.transcript, -1);
    EXPECT_EQ(cells(accepted, 21, 2, 43), dialog_row(""));
    EXPECT_EQ(install.read("work/WBL.CNF"), fixture::wbl_cnf("DATA\\", "C", "HEAD"));
    EXPECT_FALSE(install.exists("work/NEWDIR"));
}

// A path of the full 25 cells with its "\" reaches column 46, past the 43 cleared cells; a
// shorter path shown after it must not keep the old one's last characters.
TEST(SetDataPath, ShorterPathLeavesNothingOfTheLongerOneOnRow20) {
    PathInstall install;
    const std::string long_path = "ABCDEFGHIJKLMNOPQRSTUVWXY\\";
    install.write("work/WBL.CNF", fixture::wbl_cnf(long_path, "C", "HEAD"));
    support::RunResult result = install.run_menu("<F1>data<Enter>");
    std::u32string expected = wide("Current Data Path: DATA");
    expected.resize(46, U' ');
    EXPECT_EQ(cells(support::screen_of(result.transcript, -1), 20, 2, 46), expected);
    EXPECT_EQ(cells(support::screen_of(result.transcript, -1), 20, 48, 1), U"\u2551");
}

TEST(SetDataPath, F2KeepsTheOldPathAndLeavesToHubMain) {
    PathInstall install;
    // Three lines instead of one quoted line: any rewrite would show.
    const std::string three_lines = "OLD\\\r\nC\r\nHEAD\r\n";
    install.write("work/WBL.CNF", three_lines);
    install.fake_program("HUB-MAIN");
    support::RunResult result = install.run_menu("<F1>da<F2>");
    EXPECT_EQ(install.read("work/WBL.CNF"), three_lines);
    EXPECT_EQ(install.read("work/started.txt"), "HUB-MAIN\n");
}

TEST(SetDataPath, OtherExtendedKeysReturnToTheItemEntry) {
    PathInstall install;
    install.fake_program("WEIBULL");
    support::RunResult result = install.run_menu("<F1>da<Up><Dump>1<Enter>");
    std::string s = support::screen_of(result.transcript, 1);
    EXPECT_EQ(cells(s, 20, 2, 43), dialog_row("Current Data Path: OLD\\"));
    EXPECT_EQ(install.read("work/started.txt"), "WEIBULL\n");
    EXPECT_EQ(install.read("work/WBL.CNF"), old_cnf);
}

TEST(SetDataPath, ALaterLifeplotStartSeesTheNewPath) {
    PathInstall install;
    install.fake_program("LIFEPLOT");
    install.run_menu("<F1>data<Enter>2<Enter>");
    EXPECT_EQ(install.read("work/LIFEPLOT.saw"), fixture::wbl_cnf("DATA\\", "C", "HEAD"));
}

TEST(DataPathForms, TestNameAndStoredForm) {
    struct Case {
        std::string candidate, tested, stored;
    };
    const Case cases[] = {
        {"A:", "A:\\", "A:"},
        {"A:\\", "A:\\", "A:\\"},
        {"C:\\WDATA", "C:\\WDATA", "C:\\WDATA\\"},
        {"C:WDATA", "C:WDATA", "C:WDATA\\"},
        {"AB", "AB", "AB\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lifemenu::existence_test_name(c.candidate), c.tested) << c.candidate;
        EXPECT_EQ(lifemenu::stored_data_path(c.candidate), c.stored) << c.candidate;
    }
    EXPECT_EQ(lifemenu::without_trailing_blanks(" A B  "), " A B");
    EXPECT_EQ(lifemenu::without_trailing_blanks("   "), "");
}

}  // namespace

namespace {

TEST(SetDataPath, DeviceFailuresInTheDialog) {
    // A disk not ready while WBL.CNF is written waits for F10 alone, then writes it.
    {
        PathInstall install;
        support::RunResult result = install.run("LIFEMENU", "<F1>data<Enter>x<Dump><F10>",
                                                {{"TALVEX_FAULTS", "write=71@1"}});
        std::string waiting = support::screen_of(result.transcript, 1);
        EXPECT_EQ(cells(waiting, 25, 1, 39), wide("DISK NOT READY, CORRECT AND PRESS <F10>"));
        EXPECT_EQ(install.read("work/WBL.CNF"), fixture::wbl_cnf("DATA\\", "C", "HEAD"));
        EXPECT_EQ(cells(support::screen_of(result.transcript, -1), 25, 1, 4), wide("    "));
    }
    // The same failure in the existence test refuses the path without a message.
    {
        PathInstall install;
        const auto before = install.tree();
        support::RunResult result =
            install.run("LIFEMENU", "<F1>newdir<Enter>", {{"TALVEX_FAULTS", "mkdir=71"}});
        std::string s = support::screen_of(result.transcript, -1);
        EXPECT_EQ(cells(s, 21, 2, 43), dialog_row(""));
        EXPECT_EQ(cells(s, 25, 1, 4), wide("    "));
        EXPECT_EQ(cells(s, 14, 20, 25), std::u32string(25, U'\u2588'));
        EXPECT_EQ(install.read("work/WBL.CNF"), old_cnf);
        EXPECT_EQ(install.tree(), before);
    }
}

// The menu's rule for the existence test: "already exists" is accepted, every other failure
// there goes back to the prompt, and other steps are left to the trap.
TEST(DataDirectoryRule, ExistsGoesOnAnyOtherFailureGoesBackToThePrompt) {
    const int test_step = static_cast<int>(lifemenu::Step::make_data_dir);
    EXPECT_EQ(lifemenu::data_directory_rule(pc::Failure(75, "exists"), test_step),
              tvx::Decision::go_on);
    for (int number : {76, 71, 53}) {  // a missing parent, a drive not ready, anything
        try {
            (void)lifemenu::data_directory_rule(pc::Failure(number, "refused"), test_step);
            ADD_FAILURE() << "expected the jump back to the prompt for " << number;
        } catch (const tvx::TrapJump& jump) {
            EXPECT_EQ(jump.place, test_step);
        }
    }
    const int write_step = static_cast<int>(lifemenu::Step::write_config);
    EXPECT_EQ(lifemenu::data_directory_rule(pc::Failure(75, "exists"), write_step), std::nullopt);
}

// The rule handed to LIFEMENU's trap: at the existence test even a device failure goes back to
// the prompt with nothing shown.
TEST(DataDirectoryRule, TheMenusTrapAsksIt) {
    support::FakeMachine m({});
    lifemenu::State state(*m.machine);
    EXPECT_THROW(
        state.trap.step(lifemenu::Step::make_data_dir, [] { throw pc::Failure(71, "not ready"); }),
        tvx::TrapJump);
    EXPECT_TRUE(m.backend->row25_at_waits.empty());
}

}  // namespace
