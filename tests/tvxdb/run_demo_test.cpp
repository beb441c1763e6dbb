// The README's run command, headless: it creates the demo installation, starts HUB-MAIN there
// with the suite's programs on TALVEX_PATH, and a key script walks into LIFEMENU and back out.
#include <gtest/gtest.h>

#include <fstream>

#include "files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

const fs::path bin_dir = TALVEX_BIN_DIR;

// The script's path as run_program takes it: relative to the bin directory.
std::string run_demo_script() {
    return fs::relative(fs::path(TALVEX_SOURCE_DIR) / "scripts/run-demo.sh", bin_dir).string();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(RunDemo, CreatesTheDemoAndWalksIntoTheWeibullMenu) {
    for (const char* program : {"tvxdb", "HUB-MAIN", "LIFEMENU"})
        ASSERT_TRUE(fs::exists(bin_dir / program))
            << program << " is not built in " << bin_dir.string()
            << ": the run command starts HUB-MAIN, which starts LIFEMENU";
    const fs::path work = support::make_temp_dir();
    const fs::path demo = work / "demo";
    const support::Env env{{"TALVEX_BUILD_DIR", bin_dir.parent_path().string()},
                           {"TALVEX_DEMO_DIR", demo.string()},
                           {"TALVEX_SKIP_BUILD", "1"}};
    // HUB-MAIN: 2 and Enter start the Weibull menu; LIFEMENU (its screen dumped at the key
    // wait): F2 back to HUB-MAIN; 3 and Enter leave it.
    const std::string keys = "2<Enter><Dump><F2>3<Enter>";
    auto r = support::run_program(run_demo_script(), keys, work.string(), env);
    EXPECT_EQ(r.status, 0) << r.err << r.transcript;
    EXPECT_TRUE(contains(r.err, "demo installation created")) << r.err;
    EXPECT_TRUE(fs::exists(demo / "WBL.CNF"));
    EXPECT_TRUE(contains(r.transcript, "--- start program=HUB-MAIN")) << r.transcript;
    EXPECT_TRUE(contains(r.transcript, "--- handover from=HUB-MAIN to=LIFEMENU fresh"));
    EXPECT_TRUE(contains(r.transcript, "RELIABILITY DEMO - TEST LAB 2"))
        << "LIFEMENU shows the demo's heading";
    EXPECT_TRUE(contains(r.transcript, "Current Data Path: WDATA\\"));
    EXPECT_TRUE(contains(r.transcript, "--- handover from=LIFEMENU to=HUB-MAIN fresh"));
    EXPECT_TRUE(contains(r.transcript, "--- exit program=HUB-MAIN status=0"));

    // A second run keeps the installation as the user left it.
    std::ofstream(demo / "MINE.TXT") << "kept";
    r = support::run_program(run_demo_script(), keys, work.string(), env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "demo installation created")) << r.err;
    EXPECT_EQ(tvxdb::read_whole(demo / "MINE.TXT"), "kept");
}
