// The chart screen over the program state on a scripted machine: its keys, printing, the key
// summary and the way back; and the chart points read from study files on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "chart.h"
#include "shortrun.h"
#include "support/fake_machine.h"
#include "support/run_program.h"

namespace shortrun {
namespace {

namespace fs = std::filesystem;
using support::FakeMachine;

// Drives ChartScreen with a list of keys fixed beforehand and checks what it leaves behind: one
// watched row as it stood at the key waits, the final screen mode and the files in a temporary
// printer directory. Charted builds the machine, the program state and the chart points together.
// A test may still change the state or pick the watched row, but must do so before it calls
// ChartScreen. The key lists end with F2, which leaves the screen, so three keys give three waits.
const std::string f1 = pc::extended(pc::key::f1), f2 = pc::extended(pc::key::f2),
                  down = pc::extended(pc::key::down), right = pc::extended(pc::key::right),
                  ctrl_right = pc::extended(pc::key::ctrl_right),
                  pgdn = pc::extended(pc::key::pgdn);

pc::Settings printing_to(const std::string& dir, const std::string& faults = "") {
    pc::Settings s;
    s.printer = dir;
    s.faults = faults;
    return s;
}

// A Short Runs chart of `count` points of one product on the colour display.
struct Charted {
    // Stands before the machine, whose settings name this directory, and the machine before the
    // state built on it: members are initialised in the order of their declaration.
    std::string dir = support::make_temp_dir();
    FakeMachine m;
    State state;

    Charted(std::vector<std::string> keys, int count, const std::string& display = "C",
            const std::string& faults = "")
        : m(std::move(keys), printing_to(dir, faults)), state(*m.machine) {
        state.DisplayType = display;
        state.display = tvx::decode_display(display);
        state.AnalysisType = 2;
        state.TargetMethod = 2;
        state.ProductCount = 1;
        state.ProductTable[1].product = "BRACKET-100";
        state.ProductTable[1].letter = 'A';
        state.ProductTable[1].sample_size = 5;
        // Points count from 1 and entry 0 is left alone. The upper value runs 0, 1, -1 and round
        // again (point 1: 1 % 3 - 1 = 0), so the points do not lie on one line.
        for (int i = 1; i <= count; ++i) {
            ChartPoint& p = state.ChartPoints[static_cast<std::size_t>(i)];
            p.letter = 'A';
            p.upper = static_cast<float>(i % 3) - 1;
            p.lower = 1;
        }
        state.chart.point_count = count;
        // Comes last, once the points, their number and the product's sample size are in place.
        ComputeLimits(state);
    }
    ~Charted() { fs::remove_all(dir); }
    // Row 1 as it was at each key wait.
    std::vector<std::string> counters() const {
        std::vector<std::string> out;
        // Columns 50 to 77, the 28 cells of the sample counter; this needs watched_row set to 1
        // before the run.
        for (const std::string& row : m.backend->watched_at_waits)
            out.push_back(row.substr(49, 28));
        return out;
    }
    bool printed(const std::string& name) const { return fs::exists(dir + "/" + name); }
};

TEST(ChartScreen, KeysMoveTheWindowAndF2Leaves) {
    // The window shows 50 points and Ctrl-Right moves it by 25, from 1 to 26. The second move
    // would start at 51, but the last full window starts at 80 - 50 + 1 = 31 and it stops there.
    Charted c({ctrl_right, "x", ctrl_right, right, f2}, 80);
    c.m.backend->watched_row = 1;
    ChartScreen(c.state);
    const std::vector<std::string> rows = c.counters();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Samples   1 to  50    of  80");
    EXPECT_EQ(rows[1], "Samples  26 to  75    of  80");
    EXPECT_EQ(rows[2], "Samples  26 to  75    of  80") << "other keys are read again";
    EXPECT_EQ(rows[3], "Samples  31 to  80    of  80");
    EXPECT_EQ(rows[4], "Samples  31 to  80    of  80") << "Right at the end does nothing";
    EXPECT_EQ(c.state.chart.last_shown, 80);
    EXPECT_EQ(c.m.screen().mode(), pc::Mode::text80) << "back to the menus' mode";
}

TEST(ChartScreen, PAndTheDownArrowPrintTheScreenThenAFormFeed) {
    Charted c({"p", down, "P", f2}, 30);
    ChartScreen(c.state);
    for (const char* job : {"job-0001", "job-0002", "job-0003"}) {
        EXPECT_TRUE(c.printed(std::string(job) + ".png")) << job;
        EXPECT_EQ(support::read_file(c.dir + "/" + job + ".prn"), "\x0c") << job;
    }
    // Three print keys gave three jobs; leaving with F2 prints nothing.
    EXPECT_FALSE(c.printed("job-0004.png"));
}

TEST(ChartScreen, PrinterFailureRepeatsThePrintAfterF10AndKeepsTheProductList) {
    const std::string f10 = pc::extended(pc::key::f10);
    // The first print fails with error 25. P is pressed once: F10 answers the trap line and the
    // print is repeated without a new key.
    Charted c({"P", f10, f2}, 30, "C", "print=25@1");
    c.state.ProductCount = 4;
    // The product list fills rows 22 to 25, so it takes four products to put text on row 25, the
    // row the trap line overwrites.
    for (int p = 1; p <= 4; ++p)
        c.state.ProductTable[static_cast<std::size_t>(p)].product = "PART-" + std::to_string(p);
    c.m.backend->watched_row = 25;
    ChartScreen(c.state);
    const std::vector<std::string>& rows = c.m.backend->watched_at_waits;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(2, 13), "DEVICE ERROR,");
    EXPECT_EQ(rows[2], rows[0]) << "row 25 is the product list again";
    EXPECT_EQ(rows[2].substr(0, 6), "PART-4");
    // The failed attempt uses up no job number and leaves no extra form feed.
    EXPECT_TRUE(c.printed("job-0001.png"));
    EXPECT_EQ(support::read_file(c.dir + "/job-0001.prn"), "\x0c");
}

TEST(ChartScreen, KeySummaryComesAndGoesWithAKey) {
    // "x" means nothing to the chart itself, yet it is enough to take the summary away.
    Charted c({f1, "x", f2}, 30, "H");
    c.m.backend->watched_row = 11;
    ChartScreen(c.state);
    const std::vector<std::string>& rows = c.m.backend->watched_at_waits;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(44, 4), "MENU");
    EXPECT_EQ(rows[0], rows[2]) << "the picture under the summary is back";
    // Unlike the colour display, which goes back to text80, this one stays in its graphics mode.
    EXPECT_EQ(c.m.screen().mode(), pc::Mode::herc720);
}

TEST(ChartScreen, ProductListPagesDown) {
    // A page holds four products, so PgDn goes from PART-1 to PART-5. The second PgDn finds no
    // further page and the list stays where it is.
    Charted c({pgdn, pgdn, f2}, 10);
    c.state.ProductCount = 6;
    for (int p = 1; p <= 6; ++p) {
        c.state.ProductTable[static_cast<std::size_t>(p)].product = "PART-" + std::to_string(p);
        c.state.ProductTable[static_cast<std::size_t>(p)].letter = static_cast<char>('A' + p - 1);
    }
    c.m.backend->watched_row = 22;
    ChartScreen(c.state);
    const std::vector<std::string>& rows = c.m.backend->watched_at_waits;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 6), "PART-1");
    EXPECT_EQ(rows[1].substr(0, 6), "PART-5");
    EXPECT_EQ(rows[2].substr(0, 6), "PART-5");
}

}  // namespace
}  // namespace shortrun
