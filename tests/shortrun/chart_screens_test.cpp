// The chart screen of SHORTRUN run headless on the demo installation: the road from the
// product selection to a Delta chart of 100 points and back, in both display types, compared
// with goldens; the screen images and the print jobs written beside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/installation.h"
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
