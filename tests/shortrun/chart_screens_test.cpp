// The chart screen of SHORTRUN run headless on the demo installation: the road from the
// product selection to a Delta chart of 100 points and back, in both display types, compared
// with goldens; the screen images and the print jobs written beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "support/installation.h"
#include "support/lock_holder.h"
#include "support/png_image.h"
#include "support/run_program.h"
#include "support/transcript.h"

namespace {

namespace fs = std::filesystem;

std::string keys_of(const std::string& name) {
    return support::read_file(std::string(TALVEX_SOURCE_DIR) + "/tests/shortrun/" + name + ".keys");
}

void make_demo(const support::Installation& install, const std::string& display) {
    const std::string command =
        std::string(TALVEX_BIN_DIR) + "/tvxdb demo " + install.root.string() + " --force";
    ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0);
    install.write("SP.DAT", "\"\",\"" + display + "\",\"C\",\"1\"\r\n");
}

TEST(ShortrunChart, DemoDeltaChartMovedPagedPrintedAndLeft) {
    for (const std::string display : {"C", "H"}) {
        SCOPED_TRACE(display);
        support::Installation install;
        make_demo(install, display);
        const support::RunResult r = install.run_in(".", "SHORTRUN", keys_of("chart_demo"));
        EXPECT_EQ(r.status, 3) << r.err;
        support::expect_golden("shortrun/chart_demo_" + display + ".golden", r.transcript);

        const std::vector<std::string> screens = support::screens_of(r.transcript);
        ASSERT_EQ(screens.size(), 6u);
        for (int n = 0; n < 4; ++n)
            EXPECT_TRUE(install.exists(support::image_of(screens[static_cast<std::size_t>(n)])))
                << "the image of chart screen " << n + 1;
        for (const char* job : {"job-0001", "job-0002"}) {
            EXPECT_TRUE(install.exists(std::string("printer/") + job + ".png")) << job;
            EXPECT_EQ(install.read(std::string("printer/") + job + ".prn"), "\x0c") << job;
        }
        EXPECT_FALSE(install.exists("printer/job-0003.png"));
    }
}

// The demo's dowel pins run off nominal: on the Delta chart with nominal targets every point
// stands between the limit marks, none is drawn at the clamped places beyond them, and the
// centre line runs across the points; the print holds the same picture in ink on paper.
TEST(ShortrunChart, DeltaChartOffNominalOnScreenAndInPrint) {
    struct Geometry {
        std::string display;
        int cw, ch, w, x_scale, y_scale;  // cell, chart offset, print pixels per screen pixel
    };
    for (const Geometry& g : {Geometry{"C", 8, 8, 1, 2, 5}, Geometry{"H", 9, 14, 0, 2, 3}}) {
        SCOPED_TRACE(g.display);
        support::Installation install;
        make_demo(install, g.display);
        const support::RunResult r =
            install.run_in(".", "SHORTRUN", "5<Enter><F4>1<Enter>1<Enter><Dump>P");
        EXPECT_EQ(r.status, 3) << r.err;
        const std::string chart = support::screen_of(r.transcript, 2);
        EXPECT_EQ(support::ascii_cells(chart, 1, 50, 28), "Samples   1 to  25    of  25");
        EXPECT_EQ(support::ascii_cells(chart, 6, 5, 16), "   UCL =  0.0085");
        EXPECT_EQ(support::ascii_cells(chart, 9, 5, 16), "CENTER =  0.0058");
        EXPECT_EQ(support::ascii_cells(chart, 12, 5, 16), "   LCL =  0.0031");

        const support::Image shown =
            support::read_png(install.root.string() + "/" + support::image_of(chart));
        const support::Image printed =
            support::read_png((install.root / "printer/job-0001.png").string());
        ASSERT_EQ(printed.width, shown.width * g.x_scale);
        ASSERT_EQ(printed.height, shown.height * g.y_scale);
        const auto y_of = [&](double v) {
            return static_cast<int>(std::nearbyint(5 * g.ch - g.w + (3.5 - v) * g.ch));
        };
        const auto x_of = [&](int j) {
            return static_cast<int>(std::nearbyint(23 * g.cw + (j + 0.5) * g.cw));
        };
        for (const support::Image* image : {&shown, &printed}) {
            const bool print = image == &printed;
            // On paper what the screen draws is black ink on white.
            const auto lit = [&](int x, int y) {
                return print ? !image->lit(x * g.x_scale, y * g.y_scale) : image->lit(x, y);
            };
            const auto marker_at = [&](int x, int y) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (!lit(x + dx, y + dy)) return false;
                return true;
            };
            for (int j = 1; j <= 25; ++j) {
                const int x = x_of(j);
                bool inside = false;
                for (int y = y_of(3); y <= y_of(-3) && !inside; ++y) inside = marker_at(x, y);
                EXPECT_TRUE(inside) << (print ? "print" : "screen") << " point " << j;
                EXPECT_FALSE(marker_at(x, y_of(3.25)) || marker_at(x, y_of(-3.25)))
                    << (print ? "print" : "screen") << " point " << j << " beyond the marks";
            }
            int centre = 0;
            for (int x = x_of(1); x <= x_of(25); ++x) centre += lit(x, y_of(0));
            EXPECT_GT(centre, 20 * g.cw) << (print ? "print" : "screen") << ": the centre line";
        }
    }
}

}  // namespace

// A study holding a NaN and an infinite measurement: those samples are left out of the chart,
// the rest is drawn and the limits are numbers.
TEST(ShortrunChart, SamplesWithoutANumberAreLeftOut) {
    support::Installation install;
    make_demo(install, "C");
    std::string study = install.read("CTLDATA/A/CTL-1.3");
    ASSERT_GT(study.size(), 400u);
    const std::string nan("\x00\x00\xc0\x7f", 4), inf("\x00\x00\x80\x7f", 4);
    study.replace(150 + 50 + 1, 4, nan);  // sample 1, characteristic 1, first measurement
    study.replace(300 + 75 + 1, 4, inf);  // sample 2, characteristic 2, first measurement
    install.write("CTLDATA/A/CTL-1.3", study);
    const support::RunResult r = install.run_in(".", "SHORTRUN", "1<Enter><F4>1<Enter>3<Enter>");
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string chart = support::screen_of(r.transcript, -1);
    EXPECT_EQ(support::ascii_cells(chart, 1, 50, 28), "Samples   1 to  50    of  98");
    EXPECT_EQ(support::ascii_cells(chart, 6, 5, 14), "   UCL =  0.18");
}

// The studies of a chart are read under the database's lock, shared: while a change holds it
// past TALVEX_LOCK_WAIT the trap shows error 70's line, and F10 once the lock is gone draws the
// chart.
TEST(ShortrunChart, ALockHeldByAChangeIsError70AndF10ChartsOnceItIsGone) {
    support::Installation install;
    make_demo(install, "C");
    support::LockHolder other((install.root / "CTLDATA/TALVEX.LCK").string());
    ASSERT_TRUE(other.locked());
    support::RunningProgram shortrun("SHORTRUN", install.root.string(),
                                     {{"TALVEX_LOCK_WAIT", "0.2"}});
    shortrun.type("1<Enter><F4>1<Enter>3<Enter><Dump>");
    EXPECT_TRUE(
        shortrun.wait_for_err("SHORTRUN: waiting for CTLDATA (in use by another program)", 10000));
    ASSERT_TRUE(shortrun.wait_for_screen("DISK WRITE PROTECT", 10000));
    other.release();
    shortrun.type("<F10><Dump>");
    const support::RunResult r = shortrun.finish();
    const std::vector<std::string> screens = support::screens_of(r.transcript);
    ASSERT_GE(screens.size(), 2u) << r.transcript;
    EXPECT_EQ(support::ascii_cells(screens[0], 25, 3, 53),
              "DISK WRITE PROTECT, <F10> CONTINUE, <esc> QUIT TO DOS");
    EXPECT_EQ(support::ascii_cells(screens[1], 1, 50, 28), "Samples   1 to  50    of 100");
}
