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
