// SHORTRUN run headless from key scripts: the selection screens, the report menus and the raw
// data entry compared with goldens, and the start-up, the hand-over and bad input checked by
// assertion.
#include <gtest/gtest.h>

#include <filesystem>

#include "shortrun_install.h"

namespace {

using shortrun_test::Install;
using shortrun_test::Product;
using shortrun_test::Study;
using support::cells;
using support::wide;

// Runs the whole program on a temporary installation: a test writes libraries, studies and labels,
// passes a key script to Install::run and reads the resulting transcript. A <Dump> in the script
// puts a screen into the transcript, and screen() picks one by its place among them, so adding or
// removing a <Dump> shifts the numbers the assertions use. cells() compares text at a row and
// column counted from 1. Exit status 3 means the keys ran out while the program waited for
// another, status 0 that it was left with Esc.
std::string screen(const std::string& transcript, int n) {
    return support::screen_of(transcript, n);
}

// The scripts are read from the source tree, so the tests do not depend on the directory they are
// started in.
std::string keys_of(const std::string& name) {
    return support::read_file(std::string(TALVEX_SOURCE_DIR) + "/tests/shortrun/" + name + ".keys");
}

// Cleared cells read as spaces, so comparing with this shows that nothing of an earlier screen was
// left standing.
std::u32string blanks(std::size_t n) {
    return std::u32string(n, U' ');
}

// Products "PART-1" ... "PART-45"; item 2 is a deleted slot.
std::vector<Product> library_of_45() {
    // One characteristic and no studies each. 45 items make two full pages of 20 and one of 5, and
    // the deleted slot keeps its number, so item 3 is still PART-3.
    std::vector<Product> products;
    for (int i = 1; i <= 45; ++i) {
        Product p =
            shortrun_test::product("PART-" + std::to_string(i), "ID-" + std::to_string(i), 1, 0);
        p.deleted = i == 2;
        products.push_back(p);
    }
    return products;
}

// Product 1: three characteristics and studies of 10, 60 and 55 samples and a deleted one;
// product 2: two characteristics and no studies; product 3 and 4 share a product text.
std::vector<Product> study_library() {
    Product a = shortrun_test::product("BRACKET-100", "BR-100", 3, 0);
    // The sizes lie on both sides of the 25 samples a study may contribute: 10 fits whole, 60 and
    // 55 are cut to their last 25. The deleted study still takes up slot 4 of the list.
    a.studies = {{10, "01-05-2025", "MARSH"},
                 {60, "02-10-2025", "OTIENO"},
                 {55, "03-15-2025", "MARSH"},
                 {4, "04-01-2025", "", true}};
    Product b = shortrun_test::product("SHAFT-7", "SH-7", 2, 0);
    b.study_label = "MACHINE";
    Product c = shortrun_test::product("PIN-3", "P-3", 1, 1, 12);
    c.sample_size = 5;
    // Longer than the four characters the review screen shows of a name, where it appears as LENG.
    c.chars[0].name = "LENGTH";
    return {a, b, c};
}

// The name serves three times: for the .keys script, for the .golden file and as the test's name,
// so it may hold only letters, digits and underscores and must be unique. The library is a
// function, called when the test runs.
struct GoldenCase {
    const char* name;
    const char* display;
    std::vector<Product> (*library)();
};

class ShortrunGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(ShortrunGolden, MatchesItsGolden) {
    const GoldenCase& c = GetParam();
    Install install(c.display);
    install.write_labels("CTL", {"PLANT 1", "PLANT 2 - ASSEMBLY"});
    install.write_library(c.library());
    const support::RunResult r = install.run(keys_of(c.name));
    EXPECT_EQ(r.status, 3) << r.err;  // every script ends at a key wait
    // What the program handed over to is not this program's screen.
    const std::string own = r.transcript.substr(0, r.transcript.find("--- start program=KX-MAN"));
    support::expect_golden(std::string("shortrun/") + c.name + ".golden", own);
}

// A new case needs its .keys script and its .golden file in place under the same name.
INSTANTIATE_TEST_SUITE_P(Screens, ShortrunGolden,
                         testing::Values(GoldenCase{"products_pages", "C", library_of_45},
                                         GoldenCase{"products_panel", "C", library_of_45},
                                         GoldenCase{"products_monochrome", "H", library_of_45},
                                         GoldenCase{"studies", "C", study_library},
                                         GoldenCase{"studies_monochrome", "H", study_library},
                                         GoldenCase{"characteristics", "C", study_library},
                                         GoldenCase{"menus", "C", study_library},
                                         GoldenCase{"raw_data", "C", study_library}),
                         [](const testing::TestParamInfo<GoldenCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Items fill rows 4 to 23, so item n of a page stands on row n + 3: the third page holds 41 to 45
// and ends on row 8.
TEST(ShortrunProducts, PagesOfTwentyAndTheirEnd) {
    Install install;
    install.write_library(library_of_45());
    const support::RunResult r = install.run(keys_of("products_pages"));
    const std::string first = screen(r.transcript, 1), second = screen(r.transcript, 2),
                      third = screen(r.transcript, 3), fourth = screen(r.transcript, 4),
                      back = screen(r.transcript, 5);
    EXPECT_EQ(cells(first, 4, 6, 35), wide("  1    PART-1              ID-1    "));
    EXPECT_EQ(cells(first, 5, 6, 21), wide("  2    EMPTY         "));
    EXPECT_EQ(cells(first, 23, 6, 10), wide(" 20    PAR"));
    EXPECT_EQ(cells(second, 4, 6, 10), wide(" 21    PAR"));
    EXPECT_EQ(cells(second, 23, 6, 10), wide(" 40    PAR"));
    // The end message belongs to the last page; on the second page its place is still blank.
    EXPECT_EQ(cells(second, 19, 49, 22), blanks(22));
    EXPECT_EQ(cells(third, 8, 6, 10), wide(" 45    PAR"));
    for (int row = 9; row <= 23; ++row) EXPECT_EQ(cells(third, row, 6, 38), blanks(38)) << row;
    EXPECT_EQ(cells(third, 19, 49, 22), wide("ALL PRODUCTS LISTED   "));
    // Compared from the first line break on, which leaves the opening line of each screen text out
    // of the comparison.
    EXPECT_EQ(third.substr(third.find('\n')), fourth.substr(fourth.find('\n')));  // F1 again
    EXPECT_EQ(cells(back, 4, 6, 10), wide("  1    PAR"));
    // Paging back has to take the end message away again.
    EXPECT_EQ(cells(back, 19, 49, 25), blanks(25));
    // 0, a number past the library and a deleted slot leave the prompt waiting.
    const std::string refused = screen(r.transcript, 6);
    EXPECT_EQ(cells(refused, 4, 49, 30), blanks(30));
    // The three blocks are the empty entry field: the refused numbers were cleared from it.
    EXPECT_EQ(cells(refused, 13, 55, 17), wide("ENTER ITEM:  ") + U"\u25a0\u25a0\u25a0" + U" ");
}

// The panel shows five products on rows 4 to 8. Slot 2 is deleted, so the selection is 1, 3, 4, 5,
// 6 and 7: item 6 is the fifth and closes the first page, item 7 opens the second.
TEST(ShortrunProducts, SixProductsPageTheirPanelAndF2AsksFirst) {
    Install install;
    install.write_library(library_of_45());
    const support::RunResult r = install.run(keys_of("products_panel"));
    const std::string five = screen(r.transcript, 1), six = screen(r.transcript, 2),
                      up = screen(r.transcript, 3), down = screen(r.transcript, 4);
    EXPECT_EQ(cells(five, 2, 54, 17), wide("SELECTED PRODUCTS"));
    EXPECT_EQ(cells(five, 3, 49, 24), wide("No. PRODUCT           ID"));
    EXPECT_EQ(cells(five, 8, 49, 30), wide("  6 PART-6            ID-6    "));
    EXPECT_EQ(cells(five, 10, 49, 29), wide("NEXT - PgDn   PREVIOUS - PgUp"));
    EXPECT_EQ(cells(six, 4, 49, 30), wide("  7 PART-7            ID-7    "));
    // A page with one product must blank the four rows the fuller page had used.
    for (int row = 5; row <= 8; ++row) EXPECT_EQ(cells(six, row, 49, 30), blanks(30)) << row;
    EXPECT_EQ(cells(up, 4, 49, 10), wide("  1 PART-1"));
    EXPECT_EQ(cells(up, 8, 49, 10), wide("  6 PART-6"));
    EXPECT_EQ(cells(down, 4, 49, 10), wide("  7 PART-7"));
    EXPECT_EQ(cells(down, 5, 49, 30), blanks(30));
    // F2 and N: the question, then the screen with the selection as it was.
    const std::string asked = screen(r.transcript, 5), kept = screen(r.transcript, 6);
    EXPECT_EQ(cells(asked, 18, 49, 18), wide("Are You Sure Y/N? "));
    EXPECT_EQ(cells(kept, 18, 49, 20), blanks(20));
    EXPECT_EQ(cells(kept, 4, 49, 10), wide("  7 PART-7"));
    // F2 and Y: KX-MAN afresh.
    EXPECT_NE(r.transcript.find("--- handover from=SHORTRUN to=KX-MAN fresh"), std::string::npos);
}

TEST(ShortrunProducts, VolumeAndKindChangeEmptyTheSelection) {
    Install install;
    install.write_labels("CTL", {"PLANT 1", "PLANT 2 - ASSEMBLY"});
    install.write_library(library_of_45());
    install.write_library({shortrun_test::product("ON-B", "B-1")}, "CTL", 'B');
    // F7 asks first, then takes the volume letter, here in lower case. F8 answered with n changes
    // nothing; the two answered with y go to the other kind and back again.
    const support::RunResult r = install.run(
        "1<Enter><F7>y"
        "b<Dump><F8>n<Dump><F8>y<Dump><F8>y<Dump>");
    const std::string volume_b = screen(r.transcript, 1), kept = screen(r.transcript, 2),
                      mvg = screen(r.transcript, 3), ctl = screen(r.transcript, 4);
    EXPECT_EQ(cells(volume_b, 1, 49, 25), wide("VOL: B PLANT 2 - ASSEMBLY"));
    EXPECT_EQ(cells(volume_b, 4, 6, 12), wide("  1    ON-B "));
    EXPECT_EQ(cells(volume_b, 4, 49, 30), blanks(30));  // the selection is empty
    // The key line names the kind F8 would switch to, not the current one: Moving Range offered
    // means the program is still in CTL.
    EXPECT_EQ(cells(kept, 24, 49, 18), wide("F8 Moving Range   "));
    EXPECT_EQ(cells(mvg, 1, 2, 3), wide("MVG"));
    EXPECT_EQ(cells(mvg, 24, 49, 18), wide("F8 XBar R         "));
    EXPECT_EQ(cells(mvg, 19, 49, 19), wide("ALL PRODUCTS LISTED"));  // no MVG library yet
    EXPECT_EQ(cells(ctl, 1, 2, 3), wide("CTL"));
    // The kind switched to on a fresh disk was prepared like a new volume.
    EXPECT_TRUE(std::filesystem::is_directory(install.root / "MVGDATA/B"));
    // The label file has its full length of 200 bytes from the start, even before a label is
    // entered.
    EXPECT_EQ(std::filesystem::file_size(install.root / "MVGDATA/Vol-LBL"), 200u);
    EXPECT_EQ(r.status, 3) << r.err;
}

TEST(ShortrunProducts, TenProductsAtMostAndF9EmptiesTheSelection) {
    Install install;
    install.write_library(library_of_45());
    std::string keys;
    // Eleven items, leaving out the deleted slot 2: the tenth is item 11, and item 12 is the one
    // too many.
    for (int item : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) keys += std::to_string(item) + "<Enter>";
    const support::RunResult r = install.run(keys + "<Dump><PgUp><F9>n<Dump><F9>y<Dump>");
    const std::string ten = screen(r.transcript, 1), kept = screen(r.transcript, 2),
                      cleared = screen(r.transcript, 3);
    // Five to a page puts the tenth product on row 8 of the second page. Ten cells cut PART-11 to
    // PART-1, so it is the item number that tells them apart.
    EXPECT_EQ(cells(ten, 8, 49, 10), wide(" 11 PART-1"));  // the tenth; the eleventh is not added
    EXPECT_EQ(cells(kept, 4, 49, 10), wide("  1 PART-1"));
    // Rows 2 to 10 take in the panel's title, its headings and the paging hint, which go along
    // with the products.
    for (int row = 2; row <= 10; ++row) EXPECT_EQ(cells(cleared, row, 49, 30), blanks(30)) << row;
}

TEST(ShortrunProducts, AnyOtherVolumeKeyTakesVolumeA) {
    Install install;
    install.write_labels("CTL", {"PLANT 1", "PLANT 2"});
    install.write_library(library_of_45());
    // F3 stands for a key that names no volume; it is taken as A instead of being asked for again.
    const support::RunResult r = install.run("<F7>y<F3><Dump>");
    EXPECT_EQ(cells(screen(r.transcript, 1), 1, 49, 14), wide("VOL: A PLANT 1"));
}

TEST(ShortrunStudies, DefaultRangesTheRangeDialogAndTheWalk) {
    Install install;
    install.write_library(study_library());
    const support::RunResult r = install.run(keys_of("studies"));
    const std::string added = screen(r.transcript, 1);
    EXPECT_EQ(cells(added, 3, 30, 8), wide("OPERATOR"));
    EXPECT_EQ(cells(added, 7, 6, 19), wide("  4    EMPTY       "));
    // The default range is the last 25 samples, or the whole study if it is shorter. 60 samples
    // give 60 - 25 + 1 = 36 to 60, 55 give 31 to 55, and 10 give 1 to 10.
    EXPECT_EQ(cells(added, 19, 2, 38), wide("1     1    01-05-2025     1     to  10"));
    EXPECT_EQ(cells(added, 20, 2, 38), wide("2     2    02-10-2025    36     to  60"));
    EXPECT_EQ(cells(added, 21, 2, 38), wide("3     3    03-15-2025    31     to  55"));
    const std::string too_many = screen(r.transcript, 2);
    EXPECT_EQ(cells(too_many, 18, 53, 25), wide("Too many Samples (max 25)"));
    const std::string second = screen(r.transcript, 3);
    EXPECT_EQ(cells(second, 3, 30, 7), wide("MACHINE"));
    EXPECT_EQ(cells(second, 19, 49, 18), wide("ALL STUDIES LISTED"));
    // The second product has no studies of its own, and the chosen studies of the first must not
    // show through.
    EXPECT_EQ(cells(second, 19, 2, 40), blanks(40));
    // The first 30 characters of both texts are passed over; the rest has to match, since F6 has
    // no further product to go to.
    EXPECT_EQ(screen(r.transcript, 4).substr(30), second.substr(30));  // F6 on the last
    const std::string restarted = screen(r.transcript, 5);
    EXPECT_EQ(cells(restarted, 3, 30, 8), wide("OPERATOR"));
    // The range set in the dialog is still there when the walk starts again. 30 to 54 is 54 - 30 +
    // 1 = 25 samples, just within the limit.
    EXPECT_EQ(cells(restarted, 21, 2, 38), wide("3     3    03-15-2025    30     to  54"));
}

TEST(ShortrunStudies, RangeDialogAsksAgainForALastSampleBeforeTheFirst) {
    Install install;
    install.write_library(study_library());
    // F8 before any study does nothing (the 1 then goes to the study entry); slot 2 does not
    // exist yet; the last sample 3 lies before the first, 5, and is asked again (typing
    // overtypes, so the old digits are deleted first); F7 shows the stored range.
    const support::RunResult r = install.run(
        "1<Enter><F6><F8>1<Enter><F8>2<Enter>1<Enter>5<Enter><Del><Del>3<Enter><Dump>"
        "<Del><Del>8<Enter><F7><Dump>");
    const std::string asked = screen(r.transcript, 1), stored = screen(r.transcript, 2);
    // The field is four cells wide and offers the old last sample, 10, once more; the refused 3 is
    // gone. That is why the script deletes two digits again before it types 8.
    EXPECT_EQ(cells(asked, 19, 38, 4), wide("10") + U"\u25a0\u25a0");  // To asked afresh
    EXPECT_EQ(cells(stored, 19, 2, 38), wide("1     1    01-05-2025     5     to   8"));
}

TEST(ShortrunCharacteristics, FlagsPerProduct) {
    Install install;
    install.write_library(study_library());
    const support::RunResult r = install.run(keys_of("characteristics"));
    const std::string first = screen(r.transcript, 1), second = screen(r.transcript, 2),
                      altered = screen(r.transcript, 3);
    EXPECT_EQ(cells(first, 6, 9, 29), wide(" 1            CH1           Y"));
    EXPECT_EQ(cells(first, 8, 9, 29), wide(" 3            CH3           Y"));
    // Characteristics start on row 6, so the three of the first product end on row 8 and row 9
    // stays empty.
    EXPECT_EQ(cells(first, 9, 9, 29), blanks(29));
    EXPECT_EQ(cells(second, 7, 9, 29), wide(" 2            CH2           Y"));
    // Row 8 held CH3 of the first product and must be cleared for the second, which has two
    // characteristics.
    EXPECT_EQ(cells(second, 8, 9, 29), blanks(29));
    // "n" is stored as "N"; "x" asks the same characteristic again.
    EXPECT_EQ(cells(altered, 6, 37, 1), wide("N"));
    EXPECT_EQ(cells(altered, 7, 37, 1), wide("Y"));
    EXPECT_EQ(cells(altered, 8, 37, 1), wide("Y"));
}

TEST(ShortrunReports, RawDataResultsAreReviewed) {
    Install install;
    install.write_library(study_library());
    const support::RunResult r = install.run(keys_of("raw_data"));
    // The last screen is taken, so the script may dump others before it without changing this
    // test.
    const std::string review = screen(r.transcript, -1);
    EXPECT_EQ(cells(review, 8, 3, 33), wide("Characteristic    Xdb        Rbar"));
    EXPECT_EQ(cells(review, 10, 5, 14), wide(" 1:  LENG     "));
    EXPECT_EQ(cells(review, 10, 20, 6), wide(" 11.5 "));
    EXPECT_EQ(cells(review, 10, 31, 7), wide(" 3.1887"));
}

TEST(ShortrunColours, SchemesOfTheColourDisplay) {
    struct Case {
        const char* scheme;
        std::string text, frame, current;
    };
    // (c1, c2) text, (c4, c3) frame lines, (c2, c1) the current product (a background above 7
    // shows as that colour less 8).
    const Case cases[] = {{"C", "F1", "A0", "97"}, {"M", "70", "70", "07"}};
    for (const Case& c : cases) {
        Install install("C", c.scheme);
        install.write_library(study_library());
        const support::RunResult r = install.run("1<Enter><F5><Dump>");
        const std::string s = screen(r.transcript, 1);
        EXPECT_EQ(support::colour_of(s, 4, 3), c.text) << c.scheme;
        EXPECT_EQ(support::colour_of(s, 10, 1), c.frame) << c.scheme;
        EXPECT_EQ(support::colour_of(s, 1, 12), c.frame) << c.scheme;  // the title
        EXPECT_EQ(support::colour_of(s, 4, 50), c.current) << c.scheme;
    }
}

TEST(ShortrunMainLoop, WithoutProductsTheFunctionKeysComeBack) {
    Install install;
    install.write_library(library_of_45());
    // The three keys lead on to other screens and need a selection. With none the product screen
    // has to come back, and status 3 shows the program still waiting there.
    const support::RunResult r = install.run("<F4><F5><F6><Dump>");
    const std::string s = screen(r.transcript, 1);
    EXPECT_EQ(cells(s, 1, 12, 17), wide("PRODUCT SELECTION"));
    EXPECT_EQ(r.status, 3) << r.err;
}

TEST(ShortrunMainLoop, BackFromTheReportsKeepsTheSelection) {
    Install install;
    install.write_library(study_library());
    // Type menu: F2 leads back to the product selection with the selection kept.
    const support::RunResult r = install.run("1<Enter>3<Enter><F4><F2><Dump><F5><F2><Dump>");
    const std::string back = screen(r.transcript, 1), again = screen(r.transcript, 2);
    EXPECT_EQ(cells(back, 1, 12, 17), wide("PRODUCT SELECTION"));
    EXPECT_EQ(cells(back, 5, 49, 14), wide("  3 PIN-3     "));
    EXPECT_EQ(cells(again, 5, 49, 14), wide("  3 PIN-3     "));
}

TEST(ShortrunMainLoop, F4OnTheCharacteristicScreenGoesToTheReports) {
    Install install;
    install.write_library(study_library());
    const support::RunResult r = install.run("1<Enter><F5><F4><Dump>");
    EXPECT_EQ(cells(screen(r.transcript, 1), 1, 11, 20), wide("SHORT RUNS - REPORTS"));
}

TEST(ShortrunTrapLine, DiskNotReadyWaitsForF10AndRepeatsTheStep) {
    Install install;
    install.write_library(library_of_45());
    // The third open is the library's existence test.
    const support::RunResult r =
        install.run("<Dump>x<F10><Dump>", {{"TALVEX_FAULTS", "open=71@3"}});
    const std::string waiting = screen(r.transcript, 1), repeated = screen(r.transcript, 2);
    EXPECT_EQ(cells(waiting, 25, 3, 49), wide("DISK NOT READY, <F10> CONTINUE, <esc> QUIT TO DOS"));
    // The line is drawn in the frame's colours of scheme C, green on black.
    EXPECT_EQ(support::colour_of(waiting, 25, 3), "A0");
    // The trap line overwrites the bottom of the frame, so the retry must draw the border again:
    // 45 line cells from column 3 and the junction in column 48.
    EXPECT_EQ(cells(repeated, 25, 3, 46), std::u32string(45, U'\u2550') + U"\u2569");
    EXPECT_EQ(cells(repeated, 4, 6, 10), wide("  1    PAR"));
    EXPECT_EQ(r.status, 3) << r.err;
}

TEST(ShortrunStart, FreshDiskGetsItsDirectoriesAndLabelFileOnly) {
    Install install;
    const support::RunResult r = install.run("<Dump>");
    EXPECT_EQ(r.status, 3) << r.err;
    // The label file is the database's first change, made under its lock (TALVEX.LCK).
    EXPECT_EQ(install.files(), (std::set<std::string>{"SP.DAT", "CTLDATA", "CTLDATA/A",
                                                      "CTLDATA/Vol-LBL", "CTLDATA/TALVEX.LCK"}));
    EXPECT_EQ(install.read("CTLDATA/Vol-LBL"), std::string(200, ' '));
    const std::string s = screen(r.transcript, 1);
    // With a blank label the frame line shows right behind the volume letter.
    EXPECT_EQ(cells(s, 1, 49, 8), wide("VOL: A ") + U"\u2550");
    EXPECT_EQ(cells(s, 19, 49, 22), wide("ALL PRODUCTS LISTED   "));
    EXPECT_EQ(cells(s, 25, 3, 10), std::u32string(10, U'\u2550'));  // no trap line
}

TEST(ShortrunStart, SetupFileProblems) {
    struct Case {
        const char* name;
        std::string sp_dat;  // "-" = no file
        std::string keys;
        int status;
        std::string line;
    };
    // The expected line is also the measure of how many cells are compared, so its inner spaces
    // count. A file that does not exist and an empty one are separate cases with the same message.
    const Case cases[] = {
        {"missing, Esc", "-", "<Dump><Esc>", 0,
         "Set up file not found or invalid.   <esc> Quit to DOS"},
        {"missing, F10 then Esc: the retry knows no set-up file", "-", "<F10><Dump><Esc>", 0,
         "System error 53 occured,    <esc> Quit to DOS"},
        {"three items", "\"\",\"C\",\"C\"\r\n", "<Dump><Esc>", 0,
         "Set up file not found or invalid.   <esc> Quit to DOS"},
        {"empty", "", "<Dump><Esc>", 0, "Set up file not found or invalid.   <esc> Quit to DOS"},
    };
    for (const Case& c : cases) {
        Install install;
        // Install has already written a valid set-up file, which has to go before the case puts
        // its own in place.
        std::filesystem::remove(install.root / "SP.DAT");
        if (c.sp_dat != "-") install.write("SP.DAT", c.sp_dat);
        const support::RunResult r = install.run(c.keys);
        EXPECT_EQ(r.status, c.status) << c.name << r.err;
        const std::vector<std::string> screens = support::screens_of(r.transcript);
        ASSERT_FALSE(screens.empty()) << c.name;
        // The scripts dump and then quit, and the screen wanted is the one before the last; with a
        // single screen that one is taken.
        const std::string s = screens[screens.size() >= 2 ? screens.size() - 2 : 0];
        EXPECT_EQ(cells(s, 25, 3, c.line.size()), wide(c.line)) << c.name;
        // Nothing may be prepared on the disk while the set-up file has not said where the data
        // belongs.
        EXPECT_FALSE(std::filesystem::exists(install.root / "CTLDATA")) << c.name;
    }
}

TEST(ShortrunStart, GarbageSetupFileDoesNotCrash) {
    Install install;
    std::string garbage = "\x01\xff,\"\x7f\x80,,\n\n\"unterminated";
    // The zero bytes are added by count because a zero inside the literal would end it there.
    garbage += std::string(3, '\0') + std::string(5000, 'z');
    install.write("SP.DAT", garbage);
    const support::RunResult r = install.run("<Dump><Esc>");
    // Either end is accepted, left with Esc or still waiting for a key, because the test is about
    // surviving the file and not about how its contents are understood.
    EXPECT_TRUE(r.status == 0 || r.status == 3) << r.status << r.err;
}

TEST(ShortrunBadInput, ImpossibleCountsAndShortRecords) {
    Install install;
    // Four products, each wrong in its own way: no characteristics by count, 15 counted where 2
    // exist, a sample size of 9, and 40 studies counted where 2 have files.
    Product zero = shortrun_test::product("NO-CHARS", "Z", 1, 1, 3);
    zero.stored_char_count = 0;
    Product many = shortrun_test::product("MANY-CHARS", "M", 2, 1, 3);
    many.stored_char_count = 15;
    Product big_n = shortrun_test::product("BIG-N", "N", 1, 1, 3);
    big_n.sample_size = 9;
    Product missing = shortrun_test::product("MISSING", "S", 1, 2, 3);
    missing.stored_study_count = 40;  // two study files exist
    install.write_library({zero, many, big_n, missing});
    // A short last record of the library and a short characteristic file.
    install.write("CTLDATA/CTL-LIB.A", install.read("CTLDATA/CTL-LIB.A") + "SHORT");
    install.write("CTLDATA/A/CTL-2", "TRUNC");
    // Taken after the damage is done, so that the comparison at the end sees just what the run
    // itself adds or removes.
    std::set<std::string> before = install.files();
    before.insert("CTLDATA/Vol-LBL");     // the one file the start writes,
    before.insert("CTLDATA/TALVEX.LCK");  // under the database's lock
    // Every product is selected (the short record is refused), their characteristics walked
    // and altered, study 35 of the product with two study files taken, the raw data entered.
    const std::string keys =
        "1<Enter>2<Enter>3<Enter>4<Enter>5<Enter><F5><F1><Enter><F6><F1>"
        "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><F6><F6><Dump>"
        "<F2><F6><F6><F6><F6>35<Enter><Dump><F4>2<Enter>4<Enter>"
        "2<Enter>1<Enter>2<Enter><F1><Dump>";
    const support::RunResult r = install.run(keys);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(install.files(), before);  // nothing created, not even the missing studies
    const std::string chars = screen(r.transcript, 1);
    // Row 7 is the fourth place of the panel: the four whole records were accepted despite their
    // counts.
    EXPECT_EQ(cells(chars, 7, 49, 30), wide("  4 MISSING           S       "));
    EXPECT_EQ(cells(chars, 6, 9, 29), wide(" 1            CH1           Y"));
    const std::string studies = screen(r.transcript, 2);
    EXPECT_EQ(cells(studies, 5, 6, 20), wide("  2    03-12-2025   "));
    EXPECT_EQ(cells(studies, 6, 6, 20), wide("  3                 "));  // counted, no file
    // Study 35 lies within the stored count but has no file, so it comes in with no date and no
    // samples: the range 1 to 0 is empty.
    EXPECT_EQ(cells(studies, 19, 2, 38), wide("1    35                   1     to   0"));
    const std::string raw = screen(r.transcript, 3);
    // The name is what could be read from the five bytes of the cut file, TRUNC, shown with its
    // first four characters.
    EXPECT_EQ(cells(raw, 17, 49, 19), wide("Char    :  1 TRUN  "));
    EXPECT_EQ(cells(raw, 16, 49, 13), wide("Item No.:  2 "));
}

}  // namespace
