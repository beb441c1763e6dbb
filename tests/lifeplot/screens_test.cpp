// LIFEPLOT run headless from key scripts: the set-up, selection and graph screens compared
// with goldens, and printing, the minimum-life message and bad input checked by assertion.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "fixture.h"

namespace {

using lifeplot_test::failures;
using lifeplot_test::Install;
using lifeplot_test::Part;
using lifeplot_test::Study;

// Part 1 has four studies (the last with an age of 10, below a minimum life of 15), part 2
// two studies at very small and very large ages, part 3 none.
std::vector<Part> demo_parts() {
    // Study 2 of part 1 is written out in full because its states are mixed: FCFCFF pairs letter
    // by letter with the values, so 30 and 60 are the two that are not failures. Parts and studies
    // are picked by position in the key scripts, so reordering this list changes what the tests
    // below select.
    return {
        {"PUMP-100",
         "SEAL LIFE",
         {failures({16, 34, 53, 75, 93, 120}, "03-11-1991"),
          {"04-02-1991", {20, 30, 45, 60, 80, 110}, "FCFCFF", -1},
          failures({150, 210, 260, 330, 400, 520}, "05-20-1991"),
          failures({10, 40, 70}, "06-01-1991")}},
        {"VALVE-7",
         "SPRING",
         {failures({0.00003f, 0.00008f, 0.0002f, 0.0009f}, "07-04-1992"),
          failures({12000, 25000, 40000, 61000}, "08-15-1992")}},
        {"BRG-9", "WEAR", {}},
    };
}

// Reads from the source tree, not the installation, so an edited key script takes effect without a
// rebuild.
std::string keys_of(const std::string& name) {
    return support::read_file(std::string(TALVEX_SOURCE_DIR) + "/tests/lifeplot/" + name + ".keys");
}

// The name does three jobs: it finds the .keys script, finds the .golden file and becomes the
// test's name. GoogleTest accepts only letters, digits and underscores there, so a file name with
// a hyphen would not do.
struct GoldenCase {
    const char* name;
    const char* display;
};

class LifeplotGolden : public testing::TestWithParam<GoldenCase> {};

// The status is checked with EXPECT, so a script that ends wrongly still gets its transcript
// compared and the golden's difference is shown as well.
TEST_P(LifeplotGolden, MatchesItsGolden) {
    const GoldenCase& c = GetParam();
    Install install(c.display);
    install.write_library(demo_parts());
    const support::RunResult r = install.run(keys_of(c.name));
    EXPECT_EQ(r.status, 3) << r.err;  // every script ends at a key wait
    support::expect_golden(std::string("lifeplot/") + c.name + ".golden", r.transcript);
}

// A new entry needs both a .keys script and a golden under the same name. The letter chooses the
// display: the tests below find graphs 640 pixels wide on C and 720 on H.
const GoldenCase golden_cases[] = {
    {"setup_edit_phase", "C"},
    {"setup_scale_too_large", "C"},
    {"setup_scale_start_limit", "C"},
    {"setup_slope_prompts", "C"},
    {"setup_f1_first_pass", "C"},
    {"setup_edit_item4", "C"},
    {"setup_h_display", "H"},
    {"selection_max_parts_zero", "C"},
    {"selection_remaining_zero", "C"},
    {"selection_no_studies", "C"},
    {"selection_rounding", "C"},
    {"graph_four_plots_theoretical_h", "H"},
    {"graph_four_plots_theoretical_c", "C"},
    {"graph_scale_start_limit", "H"},
    {"graph_ten_thousand", "C"},
    {"graph_minimum_life", "H"},
};

// The name generator replaces GoogleTest's default index, so a failure reads
// Screens/LifeplotGolden.MatchesItsGolden/graph_minimum_life and can be picked with a filter by
// that name.
INSTANTIATE_TEST_SUITE_P(Screens, LifeplotGolden, testing::ValuesIn(golden_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The set-up of one plot from 1 to 1000 hours, then part 1, study 1.
const std::string one_plot =
    "1<Enter>hours<Enter>0<Enter>1<Enter>3<Enter>n<Enter><F1>1<Enter>1<Enter>1<Enter>1<Enter>";

using support::ascii_cells;
using support::row_of;
using support::wide;

// The text is widened before the search because row_of gives one element per character, while a
// box character such as ═ takes several bytes in UTF-8. The match may start at any column; use
// ascii_cells where the position matters.
bool row_has(const std::string& screen_text, int row, const std::string& text) {
    return row_of(screen_text, row).find(wide(text)) != std::u32string::npos;
}

// The answer y to the last set-up question opens the slope prompts, where one_plot answers n. No
// library is written, so the hand-over has to happen before any part is looked up.
TEST(LifeplotKeys, F2FromTheSlopeFieldStartsLifemenu) {
    Install install("C");
    const auto r = install.run("1<Enter><Enter>0<Enter>1<Enter>3<Enter>y<Enter><F2>");
    EXPECT_NE(r.transcript.find("--- handover from=LIFEPLOT to=LIFEMENU fresh"), std::string::npos)
        << r.transcript;
}

TEST(LifeplotKeys, F2FromTheGraphRebuildsAnEmptySetup) {
    Install install("H");
    install.write_library(demo_parts());
    const auto r = install.run(one_plot + "<F2><Dump>");
    const std::string setup = support::screen_of(r.transcript, 2);
    EXPECT_NE(setup.find("mode=720x348"), std::string::npos);
    EXPECT_EQ(ascii_cells(setup, 11, 5, 26), "1) No. WEIBULL PLOTS (1-5)");
    // The row's text is indexed from 0, so index 34 is screen column 35, just after the prompt
    // that starts at column 5. A cursor block there means that the 1 typed by one_plot is gone.
    EXPECT_EQ(row_of(setup, 11).substr(34, 1), U"█") << "the first field starts empty";
    EXPECT_FALSE(row_has(setup, 12, "HOURS"));
}

TEST(LifeplotPrint, F3PrintsTheScreenWithoutThePromptThenCharacter18) {
    Install install("H");
    install.write_library(demo_parts());
    const auto r = install.run(one_plot + "<Dump><F3><F3><Dump>");
    ASSERT_EQ(r.status, 3) << r.err;
    // Two presses of F3 give two jobs, and a job is a pair: the picture as .png and the bytes sent
    // to the printer as .prn. Comparing the complete list also catches an extra job.
    const std::vector<std::string> expected_jobs{"job-0001.png", "job-0001.prn", "job-0002.png",
                                                 "job-0002.prn"};
    ASSERT_EQ(install.printer_jobs(), expected_jobs);
    // Hexadecimal 12 is the character 18 of the test's name; the carriage return and line feed
    // come after it.
    EXPECT_EQ(install.file("printer/job-0001.prn"), "\x12\r\n");
    EXPECT_EQ(install.file("printer/job-0002.prn"), "\x12\r\n");
    EXPECT_NE(r.err.find("TALVEX: print jobs written to " + install.dir +
                         "/printer: job-0001.png job-0001.prn job-0002.png job-0002.prn\n"),
              std::string::npos)
        << r.err;

    const std::string graph = support::screen_of(r.transcript, 1);
    EXPECT_EQ(ascii_cells(graph, 3, 10, 20), "EXIT F2     PRINT F3");
    EXPECT_EQ(ascii_cells(support::screen_of(r.transcript, 2), 3, 10, 20), "EXIT F2     PRINT F3")
        << "the prompt comes back after printing";
    const auto shown = lifeplot_test::read_png(install.dir + "/" + support::image_of(graph));
    const auto printed = lifeplot_test::read_png(install.dir + "/printer/job-0001.png");
    // The screen is 720 x 348, so the copy is 720 * 2 = 1440 wide and 348 * 3 = 1044 high. These
    // sizes are asserted before the loops, which divide by 2 and 3 to get back to screen pixels.
    ASSERT_EQ(printed.width, 1440);  // each pixel as a block of 2 x 3, the monitor's 4 : 3
    ASSERT_EQ(printed.height, 1044);
    ASSERT_EQ(shown.width, 720);
    // On paper: the prompt's cells (row 3, columns 8 to 42) are blank paper in the copy; every
    // other white pixel of the screen is black ink and every black one white paper.
    int prompt_pixels = 0;
    for (int y = 0; y < 1044; ++y) {
        for (int x = 0; x < 1440; ++x) {
            const int sx = x / 2, sy = y / 3;
            // Character cells are 9 x 14 pixels here. Row 3 covers y from 2 * 14 = 28 up to 42,
            // and columns 8 to 42 cover x from 7 * 9 = 63 up to 42 * 9 = 378, with the upper
            // bounds excluded.
            const bool in_prompt = sy >= 28 && sy < 42 && sx >= 63 && sx < 378;
            if (in_prompt) {
                ASSERT_TRUE(printed.lit(x, y)) << x << "," << y;
                // Counts what the prompt shows on the screen, to prove that there was something to
                // leave out. The loop runs over paper pixels, so a lit screen pixel adds 2 * 3 =
                // 6, and the limit of 600 below stands for 100 screen pixels.
                prompt_pixels += shown.lit(sx, sy);
            } else {
                ASSERT_NE(printed.lit(x, y), shown.lit(sx, sy)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(prompt_pixels, 600);
    // The second copy is taken after the prompt has been put back, so equal pixels show that it
    // was removed again and that the first print left the graph unchanged.
    EXPECT_EQ(lifeplot_test::read_png(install.dir + "/printer/job-0002.png").rgb, printed.rgb);

    // TALVEX_PRINT_COLOURS=screen: the same job in the screen's colours.
    Install in_screen_colours("H");
    in_screen_colours.write_library(demo_parts());
    // This run uses a fresh installation, so its job is number 1 again and can be compared with
    // the first paper copy.
    ASSERT_EQ(in_screen_colours.run(one_plot + "<F3>", {{"TALVEX_PRINT_COLOURS", "screen"}}).status,
              3);
    const auto on_screen = lifeplot_test::read_png(in_screen_colours.dir + "/printer/job-0001.png");
    ASSERT_EQ(on_screen.width, 1440);
    ASSERT_EQ(on_screen.height, 1044);
    // Mismatches are added up instead of asserted one by one, so a wrong palette gives a single
    // failure with a count. The prompt area is covered too: it is lit on paper, so it must be dark
    // here.
    int wrong = 0;
    for (int y = 0; y < 1044; ++y)
        for (int x = 0; x < 1440; ++x) wrong += on_screen.lit(x, y) != !printed.lit(x, y);
    EXPECT_EQ(wrong, 0) << "the paper copy with its two colours swapped";
}

// The rule print=27@2 makes the second print step fail with error 27, after the job has begun. The
// x typed before F10 is a key the wait must not take as its answer. The first dump shows the
// message and the second the state after F10.
TEST(LifeplotPrint, PrinterFailuresWaitForF10AndRepeatTheStep) {
    Install install("H");
    install.write_library(demo_parts());
    const auto r =
        install.run(one_plot + "<F3><Dump>x<F10><Dump>", {{"TALVEX_FAULTS", "print=27@2"}});
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(ascii_cells(support::screen_of(r.transcript, 1), 25, 1, 37),
              "OUT OF PAPER, CORRECT AND PRESS <F10>");
    // Checks 75 columns although the message has only 37 characters, so leftovers to its right
    // would be noticed as well.
    EXPECT_EQ(ascii_cells(support::screen_of(r.transcript, 2), 25, 1, 75), std::string(75, ' '));
    EXPECT_EQ(install.file("printer/job-0001.prn"), "\x12\r\n") << "sent once, after F10";
    EXPECT_NE(r.err.find("LIFEPLOT: error 27: injected failure"), std::string::npos) << r.err;
}

// A study imported out of order (as spreadsheet exports and test logs often are) is drawn as
// the same values stored in ascending order, and its file is left as it was.
TEST(LifeplotGraph, StudyOutOfOrderPlotsAsItsValuesSorted) {
    // Stores one study in a fresh installation, plots it and returns the picture from the dump.
    // The study file is read once before the run and once after it, and handed out only through
    // pointers that are not null. The checks inside use EXPECT because ASSERT returns without a
    // value, which a lambda that returns an image cannot do.
    auto graph_of = [](const Study& study, std::string* file_before, std::string* file_after) {
        Install install("C");
        install.write_library({{"SEAL-1", "SEAL LIFE", {study}}});
        const std::string before = install.file("W-1-1");
        const auto r = install.run(one_plot + "<Dump>");
        EXPECT_EQ(r.status, 3) << r.err;
        if (file_before != nullptr) *file_before = before;
        if (file_after != nullptr) *file_after = install.file("W-1-1");
        return lifeplot_test::read_png(install.dir + "/" +
                                       support::image_of(support::screen_of(r.transcript, 1)));
    };
    std::string before, after;
    // The single C belongs to 60, the last value here and the fourth once sorted, which turns
    // FFFFFFC into FFFCFFF. Sorting the values without carrying their states along would mark 120
    // instead and change the graph.
    const auto shuffled =
        graph_of({"01-02-2026", {120, 34, 93, 16, 75, 53, 60}, "FFFFFFC", -1}, &before, &after);
    const auto sorted =
        graph_of({"01-02-2026", {16, 34, 53, 60, 75, 93, 120}, "FFFCFFF", -1}, nullptr, nullptr);
    ASSERT_EQ(shuffled.width, 640);
    EXPECT_TRUE(shuffled.rgb == sorted.rgb) << "the graphs differ";
    // Guards the next check, which would also pass if both reads had given nothing.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before) << "nothing is written back to the study file";
}

// The configuration is there but its data path leads to a missing folder, so set-up works and the
// error comes only when the library is opened. The run ends with status 1, not with the 3 of a
// script that stops at a key wait.
TEST(LifeplotBadInput, MissingDataDirectoryShowsTheSystemErrorLine) {
    Install install("C", "NODIR\\");
    const auto r = install.run("1<Enter><Enter>0<Enter>1<Enter>3<Enter>n<Enter><F1>1<Enter>x");
    EXPECT_EQ(r.status, 1) << r.err;
    const auto screens = support::screens_of(r.transcript);
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(row_has(screens.front(), 25, "SYSTEM ERROR #  76  AT LINE # ")) << screens.front();
    // The screen names only the number; standard error names the missing folder.
    EXPECT_NE(r.err.find("LIFEPLOT: error 76: open " + install.dir +
                         "/NODIR/LIBRARY.W: No such file or directory\n"),
              std::string::npos)
        << r.err;
}

// Counts are overstated at each level: the library claims 30000 parts and holds one, the part
// claims 60 studies and has three, and the studies claim -7 and 32000 values. After F1 the keys
// give a number of parts, a part, a number of studies and the studies. Part 2 is refused, so the
// first dump still shows the part list, and the next answer picks part 1.
TEST(LifeplotBadInput, ImpossibleCountsAndAgesAreDrawnWithoutThem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> forty;
    for (int i = 1; i <= 40; ++i) forty.push_back(static_cast<float>(10 * i));
    // Study 3 claims 32000 values but its file holds one page: the page's 40 are plotted.
    std::vector<Part> parts = {
        {"ODD-1",
         "COUNTS",
         {failures({20, nan, 40, inf, 80}),
          {"01-01-2000", {50, 60}, "", -7},
          {"01-01-2000", forty, "", 32000}},
         60},
    };
    Install install("H");
    install.write_library(parts, tvx::Layout::current, 30000);
    // Part 2 does not exist (the library holds one part record); then all three studies.
    const auto r = install.run(
        "3<Enter><Enter>0<Enter>1<Enter>3<Enter>n<Enter><F1>1<Enter>2<Enter>"
        "<Dump>1<Enter>3<Enter><Dump>1<Enter>2<Enter>3<Enter><Dump>");
    ASSERT_EQ(r.status, 3) << r.err;
    const std::string parts_screen = support::screen_of(r.transcript, 1);
    EXPECT_TRUE(row_has(parts_screen, 10, "ODD-1"));
    EXPECT_EQ(ascii_cells(parts_screen, 11, 6, 2), "  ") << "no second part listed";
    const std::string studies = support::screen_of(r.transcript, 2);
    EXPECT_TRUE(row_has(studies, 12, " 3 "));
    // The list starts on row 10, so nine entries fill rows 10 to 18 and row 19 would hold a tenth.
    EXPECT_EQ(ascii_cells(studies, 19, 6, 2), "  ") << "at most nine entries in a record";
    const std::string graph = support::screen_of(r.transcript, 3);
    EXPECT_TRUE(row_has(graph, 1, "P/N ODD-1"));
    EXPECT_TRUE(row_has(graph, 2, "STUDY  3"));
    EXPECT_FALSE(row_has(graph, 25, "MINIMUM LIFE"));
}

// A page lists twelve parts on rows 10 to 21. Part 13 therefore opens the second page on row 10,
// and part 20 falls on row 10 + 7 = 17. Typing 20 after PgDn shows that a part is chosen by its
// number in the library, not by its place on the page.
TEST(LifeplotSelection, LongLibrariesArePagedAndEveryPartCanBePicked) {
    std::vector<Part> parts;
    for (int i = 1; i <= 20; ++i)
        parts.push_back({"PART-" + std::to_string(i), "LIFE", {failures({10, 20})}});
    Install install("C");
    install.write_library(parts);
    const auto r = install.run(
        "1<Enter><Enter>0<Enter>1<Enter>3<Enter>n<Enter><F1>1<Enter>"
        "<Dump><PgDn><Dump>20<Enter><Dump>");
    const std::string first = support::screen_of(r.transcript, 1);
    EXPECT_TRUE(row_has(first, 21, "PART-12"));
    EXPECT_FALSE(row_has(first, 22, "PART-13"));
    EXPECT_TRUE(row_has(first, 22, "═")) << "the box stays whole";
    const std::string second = support::screen_of(r.transcript, 2);
    EXPECT_TRUE(row_has(second, 10, "13     PART-13"));
    EXPECT_TRUE(row_has(second, 17, "20     PART-20"));
    EXPECT_FALSE(row_has(second, 18, "PART-"));
    EXPECT_TRUE(row_has(support::screen_of(r.transcript, 3), 3, "PART NO.: PART-20"));
}

}  // namespace

namespace {

// A data path on a drive letter no setting maps, as a copied DOS installation keeps it: the
// screen allows only F10, and the host reason names the setting that cures it.
TEST(LifeplotBadInput, AnUnmappedDriveNamesItsSetting) {
    Install install("C", "C:\\WDATA\\");
    const auto r = install.run("1<Enter><Enter>0<Enter>1<Enter>3<Enter>n<Enter><F1>1<Enter>x<F10>");
    EXPECT_EQ(r.status, 3) << r.err;
    const auto screens = support::screens_of(r.transcript);
    ASSERT_FALSE(screens.empty());
    // Looks at the last screen, the one after x and F10: the retry meets the same unmapped drive,
    // so the message is back and the run ends at a key wait with status 3.
    EXPECT_TRUE(row_has(screens.back(), 25, "DEVICE NOT FOUND, CORRECT AND PRESS <F10>"))
        << screens.back();
    EXPECT_NE(r.err.find("C:\\WDATA\\LIBRARY.W: drive C: is not mapped (set TALVEX_DRIVE_C"),
              std::string::npos)
        << r.err;
}

TEST(LifeplotBadInput, MissingConfigurationEndsWithTheSystemErrorLine) {
    Install install("C");
    // The file is removed after Install has written it and before the program starts, so the
    // failure comes at start-up and the x is never needed as an answer. A missing file gives error
    // 53, where the missing folder above gave 76.
    std::remove((install.dir + "/WBL.CNF").c_str());
    const auto r = install.run("x");
    EXPECT_EQ(r.status, 1) << r.err;
    const auto screens = support::screens_of(r.transcript);
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(row_has(screens.front(), 25, "SYSTEM ERROR #  53  AT LINE # ")) << screens.front();
}

// The older layout is written and read back through the screens. The study passes -1 as its size,
// and the list shows 12, the number of its values. Two of the twelve states are C, at 14 and 70,
// which leaves ten failures to plot.
TEST(LifeplotSelection, OlderLayoutListsTwoDigitSizesAndReadsRecordTwo) {
    std::vector<Part> parts = {
        {"OLD-1",
         "FATIGUE",
         {{"02-02-1988", {5, 9, 14, 22, 30, 41, 55, 70, 88, 120, 150, 190}, "FFCFFFFCFFFF", -1}}}};
    Install install("H");
    install.write_library(parts, tvx::Layout::older);
    const auto r = install.run(
        "1<Enter><Enter>0<Enter>1<Enter>3<Enter>n<Enter><F1>1<Enter>1<Enter>1<Enter><Dump>"
        "1<Enter><Dump>");
    ASSERT_EQ(r.status, 3) << r.err;
    const std::string studies = support::screen_of(r.transcript, 1);
    EXPECT_EQ(ascii_cells(studies, 10, 6, 24), " 1     02-02-1988     12");
    const std::string graph = support::screen_of(r.transcript, 2);
    EXPECT_TRUE(row_has(graph, 1, "P/N OLD-1            STUDY  1"));
    EXPECT_FALSE(row_has(graph, 25, "MINIMUM LIFE"));
    // Ten failures plotted: count marker 1 squares inside the frame on the PNG.
    const auto image = lifeplot_test::read_png(install.dir + "/" + support::image_of(graph));
    int centres = 0;
    // Counts the pixels whose whole 5 x 5 neighbourhood is lit. A separate 5 x 5 marker has
    // exactly one such centre, and lines thinner than five pixels have none. The bounds keep the
    // neighbourhood, two pixels to each side, within x 41 to 686 and y 50 to 313.
    for (int y = 52; y < 312; ++y)
        for (int x = 43; x < 685; ++x) {
            bool square = true;
            for (int dy = -2; dy <= 2 && square; ++dy)
                for (int dx = -2; dx <= 2 && square; ++dx) square = image.lit(x + dx, y + dy);
            centres += square;
        }
    EXPECT_EQ(centres, 10);
}

}  // namespace
