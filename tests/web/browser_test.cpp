// The page in a real browser: headless Chromium driven over the DevTools protocol. Each screen
// mode on the canvas equals the headless picture of the same screen after undoing the scale;
// keys typed into the page reach the program with the PC's codes; a walk from HUB-MAIN to a
// Weibull graph and a print whose link downloads the PNG; a resize re-fits; closing the tab
// ends the session's programs. Skipped where no Chromium is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "devtools.h"
#include "frame.h"
#include "pictures.h"
#include "support/run_program.h"
#include "support/transcript.h"
#include "web_client.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string bin_dir = TALVEX_BIN_DIR;

// Waits up to 15 s for the condition (the browser is slower to answer than the server).
template <class F>
bool eventually(F condition) {
    return webtest::eventually(condition, 15s, 30ms);
}

class PageInBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        if (webtest::find_chromium().empty())
            GTEST_SKIP() << "no Chromium (Debian: chromium; or TALVEX_CHROMIUM)";
        dir_ = support::make_temp_dir();
    }

    // The server, on the demo's suite, or with the window test's program as the suite's menu.
    void serve(bool modes_program) {
        std::vector<std::pair<std::string, std::string>> env;
        if (modes_program) {
            fs::create_directories(dir_ + "/programs");
            fs::create_symlink(bin_dir + "/window_modes", dir_ + "/programs/HUB-MAIN");
            env = {{"TALVEX_PATH", dir_ + "/programs"}, {"WINDOW_KEY_LOG", dir_ + "/keys.log"}};
        }
        server_ = webtest::start_server({}, "127.0.0.1:0", env);
        ASSERT_TRUE(server_);
        browser_ = std::make_unique<webtest::Browser>(1300, 900);
        ASSERT_TRUE(browser_->ok()) << "Chromium did not start";
        browser_->navigate(server_->url);
        ASSERT_TRUE(browser_->wait_until("window.talvexPage && talvexPage.updates > 0"))
            << browser_->eval("document.body.innerText");
    }

    std::string title() { return browser_->eval("document.title").get<std::string>(); }

    // Waits until the canvas shows `want` (the blinking cursor's cell aside).
    ::testing::AssertionResult shows(const support::Image& want) {
        int wrong = -2;
        if (eventually([&] {
                wrong = webtest::scaled_differences(webtest::png_of(browser_->canvas_png()), want);
                return wrong == 0;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " pixels differ from the headless picture";
    }

    std::vector<std::string> key_log() {
        std::vector<std::string> lines;
        std::ifstream in(dir_ + "/keys.log");
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    std::string dir_;
    std::unique_ptr<webtest::WebServer> server_;
    std::unique_ptr<webtest::Browser> browser_;
};

TEST_F(PageInBrowser, EveryModeShowsTheHeadlessPictureScaled) {
    const std::string headless_dir = support::make_temp_dir();
    const auto r =
        support::run_program("window_modes", "<Dump>4<Dump>c<Dump>p<Dump>h<Dump>", headless_dir);
    const auto screens = support::screens_of(r.transcript);
    ASSERT_GE(screens.size(), 5u) << r.transcript;
    serve(true);
    const char* keys[] = {"", "4", "c", "p", "h"};
    const char* names[] = {"80-column text", "40-column text", "640 x 200", "320 x 200",
                           "720 x 348"};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        const support::Image want = webtest::headless_picture(screens[i], headless_dir);
        ASSERT_GT(want.width, 0);
        if (*keys[i] != '\0') browser_->press(keys[i]);
        EXPECT_TRUE(shows(want));
        // The canvas is the picture at the window display's fit of the page's area.
        const auto area = browser_->eval(
            "[document.getElementById('area').clientWidth,"
            " document.getElementById('area').clientHeight, "
            "document.getElementById('screen').width,"
            " document.getElementById('screen').height]");
        const auto fit = pc::window::best_scale(want.width, want.height, area[0], area[1]);
        EXPECT_EQ(area[2], want.width * fit.x);
        EXPECT_EQ(area[3], want.height * fit.y);
    }
}

TEST_F(PageInBrowser, KeysReachTheProgramWithThePcsCodes) {
    serve(true);
    struct Key {
        const char* name;
        int modifiers;
        const char* code;
    };
    const int ctrl = 2, shift = 8;
    const Key keys[] = {
        {"F1", 0, "0,59"},
        {"F5", 0, "0,63"},
        {"F10", 0, "0,68"},
        {"ArrowUp", 0, "0,72"},
        {"ArrowDown", 0, "0,80"},
        {"ArrowLeft", 0, "0,75"},
        {"ArrowRight", 0, "0,77"},
        {"ArrowLeft", ctrl, "0,115"},
        {"ArrowRight", ctrl, "0,116"},
        {"PageUp", 0, "0,73"},
        {"PageDown", 0, "0,81"},
        {"Home", 0, "0,71"},
        {"End", 0, "0,79"},
        {"Insert", 0, "0,82"},
        {"Delete", 0, "0,83"},
        {"Backspace", 0, "8"},
        {"Enter", 0, "13"},
        {"Escape", 0, "27"},
        {"Tab", 0, "9"},
        {"a", 0, "97"},
        {"A", shift, "65"},
        {"<", 0, "60"},
        {"\xC3\xA9", 0, "130"},
        {"b", ctrl, "2"},
    };
    std::vector<std::string> want{key_log().at(0)};  // "start PID"
    for (const Key& k : keys) {
        browser_->press(k.name, k.modifiers);
        want.push_back(k.code);
    }
    EXPECT_TRUE(eventually([&] { return key_log().size() >= want.size(); }));
    EXPECT_EQ(key_log(), want);  // one start: F5 and the rest did not reload the page
    // The bar under the canvas keeps the title's blanks (the tab's title folds them).
    EXPECT_EQ(browser_->eval("document.getElementById('title').textContent"),
              "TALVEX - WINMODES   Caps Lock off   Num Lock off");
    EXPECT_EQ(title(), "TALVEX - WINMODES Caps Lock off Num Lock off");
}

TEST_F(PageInBrowser, AWalkToAWeibullGraphAndAPrintWhoseLinkDownloadsThePng) {
    serve(false);
    EXPECT_NE(title().find("HUB-MAIN"), std::string::npos) << title();
    // The suite menu, the Weibull menu, the plot's set-up, the first study's graph.
    for (const char* step : {"2", "Enter", "2", "Enter", "1", "Enter"}) browser_->press(step);
    browser_->type("hours");
    for (const char* step : {"Enter", "0", "Enter", "1", "0", "Enter", "3", "Enter", "n", "Enter",
                             "F1", "1", "Enter", "1", "Enter", "1", "Enter", "1", "Enter"})
        browser_->press(step);
    ASSERT_TRUE(eventually([&] { return title().find("LIFEPLOT") != std::string::npos; }))
        << title();
    ASSERT_TRUE(
        browser_->wait_until("document.getElementById('screen').width % 640 == 0 &&"
                             " document.getElementById('screen').height % 200 == 0"));
    browser_->press("F3");
    ASSERT_TRUE(browser_->wait_until("document.querySelector('#jobs a')"))
        << browser_->eval("document.body.innerText");
    EXPECT_EQ(browser_->eval("document.querySelector('#jobs a').textContent"), "job-0001.png");

    const std::string downloads = dir_ + "/downloads";
    fs::create_directories(downloads);
    browser_->call("Browser.setDownloadBehavior",
                   {{"behavior", "allow"}, {"downloadPath", downloads}, {"eventsEnabled", true}},
                   true);
    browser_->eval("document.querySelector('#jobs a').click()");
    bool completed = false;
    while (auto e = browser_->wait_event("Browser.downloadProgress", 15s))
        if ((*e)["state"] == "completed") {
            completed = true;
            break;
        }
    ASSERT_TRUE(completed);
    std::string printed;
    for (const auto& e : fs::recursive_directory_iterator(server_->printer))
        if (e.path().filename() == "job-0001.png") printed = e.path().string();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(support::read_file(downloads + "/job-0001.png"), support::read_file(printed));
    const auto job = support::read_png(printed);
    EXPECT_EQ(job.width, 1280);  // the print job's own scale of 640 x 200
}

TEST_F(PageInBrowser, AResizeRefitsTheCanvas) {
    serve(true);
    struct Size {
        int width, height;
    };
    for (const Size s : {Size{800, 600}, Size{1920, 1080}, Size{500, 400}, Size{1300, 900}}) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        browser_->resize(s.width, s.height);
        const int area_h = s.height - 24;  // the bar under the canvas
        const auto fit = pc::window::best_scale(640, 200, s.width, area_h);
        EXPECT_TRUE(browser_->wait_until(
            "document.getElementById('screen').width == " + std::to_string(640 * fit.x) +
            " && document.getElementById('screen').height == " + std::to_string(200 * fit.y)))
            << browser_->eval(
                   "[document.getElementById('screen').width, "
                   "document.getElementById('screen').height]");
    }
    const std::string headless_dir = support::make_temp_dir();
    const auto r = support::run_program("window_modes", "<Dump>", headless_dir);
    EXPECT_TRUE(
        shows(webtest::headless_picture(support::screen_of(r.transcript, 1), headless_dir)));
}

TEST_F(PageInBrowser, ClosingTheTabEndsTheSessionsPrograms) {
    serve(false);
    for (const char* step : {"2", "Enter"}) browser_->press(step);
    ASSERT_TRUE(eventually([&] { return title().find("LIFEMENU") != std::string::npos; }));
    const auto leaders = webtest::session_leaders(server_->pid);
    ASSERT_EQ(leaders.size(), 1u);
    browser_->close_tab();
    EXPECT_TRUE(eventually([&] { return !webtest::group_alive(leaders[0]); }));
    EXPECT_TRUE(webtest::session_leaders(server_->pid).empty());
}

}  // namespace
