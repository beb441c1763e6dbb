// The README's run commands. Headless: it creates the demo installation, starts HUB-MAIN there
// with the suite's programs on TALVEX_PATH, and a key script walks into LIFEMENU and back out.
// In the window (TALVEX_DISPLAY=window), on SDL's offscreen driver as where there is no
// display: HUB-MAIN starts with its window and waits for keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path bin_dir = TALVEX_BIN_DIR;

// The script's path as run_program takes it: relative to the bin directory.
std::string run_demo_script() {
    return fs::relative(fs::path(TALVEX_SOURCE_DIR) / "scripts/run-demo.sh", bin_dir).string();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The names of the running processes whose current folder is `dir`.
std::vector<std::string> processes_in(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::error_code link_ec;
        if (fs::read_symlink(entry.path() / "cwd", link_ec) != dir) continue;
        std::string comm = support::read_file((entry.path() / "comm").string());
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        names.push_back(comm);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool running(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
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

    // A second run keeps the installation as the user left it; the folders may be named
    // relative to where the command is typed.
    std::ofstream(demo / "MINE.TXT") << "kept";
    const support::Env relative{
        {"TALVEX_BUILD_DIR", fs::relative(bin_dir.parent_path(), work).string()},
        {"TALVEX_DEMO_DIR", "demo"},
        {"TALVEX_SKIP_BUILD", "1"}};
    r = support::run_program(run_demo_script(), keys, work.string(), relative);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.transcript, "Current Data Path: WDATA\\")) << r.transcript;
    EXPECT_FALSE(contains(r.err, "demo installation created")) << r.err;
    EXPECT_EQ(tvxdb::read_whole(demo / "MINE.TXT"), "kept");
}

// TALVEX_DISPLAY=window scripts/run-demo.sh without a display: HUB-MAIN runs in the demo
// folder with the window program beside it, and waits for keys; when it is ended, the window
// ends too.
TEST(RunDemo, TheWindowCommandStartsTheSuiteInTheWindow) {
    for (const char* program : {"tvxdb", "HUB-MAIN", "talvex-window"})
        ASSERT_TRUE(fs::exists(bin_dir / program))
            << program << " is not built in " << bin_dir.string();
    const fs::path work = support::make_temp_dir();
    const fs::path demo = work / "demo", err = work / "err.txt";
    const std::string command =
        "cd " + work.string() +
        " && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
        " TALVEX_DISPLAY=window TALVEX_SKIP_BUILD=1 TALVEX_BUILD_DIR=" +
        bin_dir.parent_path().string() + " TALVEX_DEMO_DIR=" + demo.string() +
        " TALVEX_PRINTER=" + (work / "printer").string() + " " + TALVEX_SOURCE_DIR +
        "/scripts/run-demo.sh </dev/null >" + (work / "out.txt").string() + " 2>" + err.string();
    const pid_t suite = ::fork();
    if (suite == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::vector<std::string> both{"HUB-MAIN", "talvex-window"};
    for (int i = 0; i < 200 && running(suite) && processes_in(demo) != both; ++i)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(processes_in(demo), both) << support::read_file(err.string());
    const bool waiting = running(suite);
    EXPECT_TRUE(waiting) << "the suite ended: " << support::read_file(err.string());
    EXPECT_TRUE(fs::exists(demo / "WBL.CNF"));
    EXPECT_TRUE(contains(support::read_file(err.string()), "demo installation created"));

    if (waiting) ::kill(suite, SIGTERM);
    int status = 0;
    ::waitpid(suite, &status, 0);
    for (int i = 0; i < 100 && !processes_in(demo).empty(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(processes_in(demo).empty()) << "the window is left running";
}
