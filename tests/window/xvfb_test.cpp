// The suite's window on a virtual X display (Xvfb): its pictures equal the headless ones after
// undoing the scale, keys sent by xdotool reach the program with the PC's codes, a hand-over
// keeps the one window, and the window's end ends the program. Skipped where Xvfb, xdotool or
// ImageMagick's import are not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "frame.h"
#include "pc/fonts.h"
#include "pc/screen.h"
#include "support/run_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The directory that holds window_modes. It goes into shell command lines as it stands and is also
// handed to the program as TALVEX_PATH.
const std::string bin_dir = TALVEX_BIN_DIR;

// Asks the shell through the exit status of command -v. The name is pasted into the command
// unquoted, so pass a plain tool name.
bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Reads the command's standard output to its end, then waits for the command in pclose. The exit
// status is dropped, so a command that failed and one that printed nothing both give an empty
// string; callers take that as "nothing there yet".
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Pixels row by row from the top left, so (x, y) is at y * width + x. A width of 0 marks a picture
// that could not be loaded. at() checks no bounds.
struct Picture {
    int width = 0, height = 0;
    std::vector<pc::Rgb> pixels;
    pc::Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

bool same(pc::Rgb a, pc::Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Width and height are set only after the pixels have been read, so failing at either step returns
// a Picture of width 0, which callers test for.
Picture load_png(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // Makes libpng convert whatever the file holds to three bytes a pixel. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer from the format; the row stride of 0 below means
    // rows without padding.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        p.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
    return p;
}

// A headless text screen (its 25 rows and colour rows) drawn as the colour adapter shows it.
Picture text_picture(const std::string& screen) {
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::vector<std::u32string> rows;
    std::vector<std::string> colours;
    for (std::size_t i = 1; i <= 25; ++i) {
        std::u32string r;
        const std::string& l = lines[i];
        for (std::size_t k = 0; k < l.size();) {
            const auto b = static_cast<unsigned char>(l[k]);
            // Decodes UTF-8 by hand, because a column is a character and not a byte. The lead byte
            // gives the length and each further byte adds six bits. E2 95 94: E2 >> 4 is 14, so
            // the length is 3; E2 & 0F is 2, then 95 makes it 0x95 and 94 makes it 0x2554, the
            // double-line corner.
            int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
            char32_t u = len == 1 ? b : b & (0x7F >> len);
            for (int j = 1; j < len; ++j)
                u = (u << 6) | (static_cast<unsigned char>(l[k + j]) & 0x3F);
            r.push_back(u);
            k += static_cast<std::size_t>(len);
        }
        rows.push_back(r);
        colours.push_back(lines[i + 26]);
    }
    // The first row sets the width for all: 80 characters give 640 pixels, 40 give 320. The height
    // is 200 in both, 25 rows of 8 scan lines.
    const int cols = static_cast<int>(rows[0].size());
    Picture p;
    p.width = cols * 8;
    p.height = 200;
    p.pixels.resize(static_cast<std::size_t>(p.width * p.height));
    const pc::Font& font = pc::shared_fonts().font8();
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < cols; ++col) {
            int ch = pc::unicode_to_cp437(
                rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
            // A character without a code page 437 byte is drawn as a blank, since a negative
            // number cannot index the font.
            if (ch < 0) ch = ' ';
            // Each cell has two hex digits, foreground first: "e1" is colour 14 on colour 1.
            // Column 5 therefore starts at digit 10.
            const std::string hex =
                colours[static_cast<std::size_t>(row)].substr(static_cast<std::size_t>(col * 2), 2);
            const int fg = std::stoi(hex.substr(0, 1), nullptr, 16),
                      bg = std::stoi(hex.substr(1, 1), nullptr, 16);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Bit 7 of a font row is the leftmost pixel, so the mask moves right as x
                    // grows.
                    const bool on =
                        (font.rows[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)] &
                         (0x80u >> x)) != 0;
                    p.pixels[static_cast<std::size_t>((row * 8 + y) * p.width + col * 8 + x)] =
                        pc::pc_colours()[static_cast<std::size_t>(on ? fg : bg)];
                }
        }
    return p;
}

// Pixels of `shot` (the whole window) that differ from `want` after undoing the scale; a
// difference within one character cell is the blinking cursor and does not count.
int differences(const Picture& shot, const Picture& want) {
    // The scale is not read from the window but worked out again from the two sizes with the
    // window's own function. A 640 x 200 picture in a 1280 x 1000 shot gives 2 x 5.
    const pc::window::Scale s =
        pc::window::best_scale(want.width, want.height, shot.width, shot.height);
    // The picture is expected centred with black around it. At 2 x 5 in a 1300 x 1010 window the
    // margins are (1300 - 1280) / 2 = 10 and (1010 - 1000) / 2 = 5.
    const int ox = (shot.width - want.width * s.x) / 2, oy = (shot.height - want.height * s.y) / 2;
    int wrong = 0, min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const int wx = (x - ox) / s.x, wy = (y - oy) / s.y;
            // x and y are compared with the margins themselves because integer division rounds
            // toward zero: with a margin of 10 and scale 2, x = 9 gives wx = 0, which would look
            // like the first column.
            const bool inside = x >= ox && y >= oy && wx < want.width && wy < want.height;
            const pc::Rgb expect = inside ? want.at(wx, wy) : pc::Rgb{0, 0, 0};
            if (same(shot.at(x, y), expect)) continue;
            ++wrong;
            // The bounds are kept in picture pixels, not window pixels, so that a cell stays 8 x 8
            // at any scale.
            min_x = std::min(min_x, wx), max_x = std::max(max_x, wx);
            min_y = std::min(min_y, wy), max_y = std::max(max_y, wy);
        }
    // All differences share a cell when the smallest and largest coordinates fall in the same
    // group of 8. A cursor over x 16 to 23 and y 22 to 23 gives column 2 and row 2 at both ends,
    // so its 160 window pixels at 2 x 5 count as none. Negative bounds lie in the margin and never
    // qualify.
    const bool one_cell =
        wrong > 0 && min_x / 8 == max_x / 8 && min_y / 8 == max_y / 8 && min_x >= 0 && min_y >= 0;
    return one_cell ? 0 : wrong;
}

// Whether the X server with process id `pid` holds display `n` (its lock file names the server
// that has it: another test's server may answer on a number this one failed to take).
bool owns_display(int n, pid_t pid) {
    std::istringstream lock(support::read_file("/tmp/.X" + std::to_string(n) + "-lock"));
    long holder = 0;
    // Text that is not yet a number fails the read, so a lock file still being written counts as
    // not held. The socket must exist too, since clients connect through it.
    return lock >> holder && holder == pid && fs::exists("/tmp/.X11-unix/X" + std::to_string(n));
}

// One Xvfb serves the whole suite through the static members, while each test has its own
// directory, key log and program. An empty display_ means that no server could be had, and every
// test then skips.
class WindowOnXvfb : public ::testing::Test {
  protected:
    // A display of its own for each test process: numbers are tried from one taken from the
    // process id until an Xvfb starts on one (another test may hold the one tried).
    static void SetUpTestSuite() {
        if (!on_path("Xvfb") || !on_path("xdotool") || !on_path("import")) return;
        // Process 12345 starts at 100 + 345 = 445 and tries up to 484. Spreading the start keeps
        // test processes running side by side from all trying the same numbers.
        const int first = 100 + static_cast<int>(::getpid() % 800);
        for (int n = first; n < first + 40 && display_.empty(); ++n) {
            // Only a shortcut past numbers plainly in use. Another server can still take the
            // number after this check, which is why owns_display decides below.
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const std::string name = ":" + std::to_string(n);
            xvfb_ = ::fork();
            if (xvfb_ == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
                ::dup2(null, 2);
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1600x1200x24", "-nolisten",
                         "tcp", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            // Up to 200 rounds with a pause of 25 ms, so at least 5 seconds for a slow server
            // before the next number is tried.
            for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(25ms)) {
                if (::waitpid(xvfb_, nullptr, WNOHANG) != 0) break;  // it could not take n
                // Ownership comes first, as xdotool alone would be content with an answer from
                // someone else's server. The geometry query then shows that this one really
                // accepts clients.
                if (owns_display(n, xvfb_) &&
                    output_of("DISPLAY=" + name + " xdotool getdisplaygeometry 2>/dev/null") !=
                        "") {
                    display_ = name;
                    break;
                }
            }
            if (display_.empty()) {
                ::kill(xvfb_, SIGKILL);
                ::waitpid(xvfb_, nullptr, 0);
                // Leaves nothing for TearDownTestSuite to stop if this was the last number tried.
                xvfb_ = 0;
            }
        }
    }
    static void TearDownTestSuite() {
        // The test for a positive id matters: kill with 0 would signal the test's own process
        // group.
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGTERM);
            ::waitpid(xvfb_, nullptr, 0);
        }
    }
    void SetUp() override {
        // The skip leaves out the test body, but TearDown still runs; hence its check for an empty
        // dir_ and stop_program's check for no program.
        if (display_.empty()) GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed";
        dir_ = support::make_temp_dir();
        log_ = dir_ + "/keys.log";
    }
    void TearDown() override {
        // The program goes first because it writes its key log and stderr into this directory.
        stop_program();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Starts window_modes in a window; waits for its window.
    void start_program(const std::string& extra_env = "") {
        program_ = ::fork();
        if (program_ == 0) {
            // The exec makes the shell, then env, turn into window_modes under the same process
            // id, so program_ is the program itself for signals and exit status. extra_env must be
            // NAME=value words, as it stands among env's arguments. With stdin from /dev/null,
            // keys can come only through the window.
            const std::string command = "cd " + dir_ + " && exec env DISPLAY=" + display_ +
                                        " TALVEX_DISPLAY=window TALVEX_PATH=" + bin_dir +
                                        " WINDOW_KEY_LOG=" + log_ + " " + extra_env + " " +
                                        bin_dir + "/window_modes </dev/null >/dev/null 2>" + dir_ +
                                        "/stderr";
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_TRUE(wait_for([&] { return !windows().empty(); }, 60s))
            << "no window appeared on " << display_ << ": " << support::read_file(dir_ + "/stderr");
    }
    // Despite the name it first lets the program end by itself, for about 5 seconds, and kills it
    // only after that. It returns the exit code, 128 plus the signal number if a signal ended it
    // (137 for SIGKILL), or -1 if none was running. A result of 0 thus proves an orderly end.
    int stop_program() {
        if (program_ <= 0) return -1;
        int status = 0;
        for (int i = 0; i < 100 && ::waitpid(program_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(50ms);
        // If the loop already collected the program, this call returns -1 and leaves status as it
        // was; 0 means that it is still running.
        if (::waitpid(program_, &status, WNOHANG) == 0) {
            ::kill(program_, SIGKILL);
            ::waitpid(program_, &status, 0);
        }
        // Makes a second call harmless: TearDown calls this again after a test that has already
        // stopped its program.
        program_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string xdo(const std::string& args) {
        return output_of("DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null");
    }
    std::vector<std::string> windows() {
        // Finds the window by the start of its title, so any title the program sets must keep that
        // prefix.
        std::istringstream in(xdo("search --name '^TALVEX - '"));
        std::vector<std::string> ids;
        for (std::string id; in >> id;) ids.push_back(id);
        return ids;
    }
    // The suite's one window (a search can miss it for a moment while another window of the
    // display comes or goes).
    std::string window_id() {
        std::string id;
        wait_for([&] {
            const std::vector<std::string> ids = windows();
            if (!ids.empty()) id = ids[0];
            return !id.empty();
        });
        // An empty id would drop out of the xdotool command line and change its meaning, so the
        // test ends here; GoogleTest reports the exception as a failure.
        if (id.empty()) throw std::runtime_error("the window is gone");
        return id;
    }
    Picture screenshot(const std::string& id) {
        const std::string path = dir_ + "/shot.png";
        // Without this, a failed import would leave the previous shot to be loaded as if it were
        // new.
        fs::remove(path);
        output_of("DISPLAY=" + display_ + " import -window " + id + " png24:" + path +
                  " 2>/dev/null");
        return load_png(path);
    }
    // Keys go to the focused window as the keyboard sends them (synthetic events sent to a
    // window need not keep the order of their modifiers).
    void key(const std::string& name) {
        // The key command below names no window, so its keys go wherever the focus is; --sync
        // waits until the focus has moved.
        xdo("windowfocus --sync " + window_id());
        xdo("key " + name);
    }
    std::vector<std::string> log_lines() {
        std::istringstream in(support::read_file(log_));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // Tries done every 50 ms until it holds or the limit has passed. The clock is read only
    // between tries, so a slow done, such as a screenshot, can run past the limit.
    template <class F>
    bool wait_for(F done, std::chrono::milliseconds limit = 20s) {
        for (auto end = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms))
            if (done()) return true;
        return false;
    }

    static inline pid_t xvfb_ = 0;
    static inline std::string display_;
    std::string dir_, log_;
    // 0 while no program is running.
    pid_t program_ = 0;
};

TEST_F(WindowOnXvfb, EveryModeShowsTheHeadlessPictureScaled) {
    // The same keys headless: the text screens as cells, the graphics screens as PNGs.
    const std::string keys = "<Dump>4<Dump>c<Dump>p<Dump>h<Dump>";
    const std::string headless_dir = support::make_temp_dir();
    auto r = support::run_program("window_modes", keys, headless_dir);
    const std::vector<std::string> screens = support::screens_of(r.transcript);
    ASSERT_GE(screens.size(), 5u) << r.transcript;
    std::vector<Picture> want;
    for (const std::string& s : screens) {
        // The marker is 10 characters long and the file name runs from there to the end of the
        // line: in "--- image a.png" it starts at 10 and has 15 - 0 - 10 = 5 characters.
        const auto at = s.find("--- image ");
        if (at == std::string::npos) {
            want.push_back(text_picture(s));
            continue;
        }
        const std::string name = s.substr(at + 10, s.find('\n', at) - at - 10);
        want.push_back(load_png(headless_dir + "/" + name));
    }
    fs::remove_all(headless_dir);

    start_program();
    const std::string id = window_id();
    // Same order as the dumps above; the empty first entry is the 80-column screen that the
    // program draws at its start, before any key.
    const char* stops[] = {"", "4", "c", "p", "h"};
    const char* names[] = {"80-column text", "40-column text", "640 x 200", "320 x 200",
                           "720 x 348"};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        if (*stops[i] != '\0') key(stops[i]);
        // A headless PNG that could not be loaded has width 0 and is caught here, before it serves
        // as the measure.
        ASSERT_GT(want[i].width, 0);
        int wrong = -1;
        const bool shown = wait_for(
            [&] {
                // The window redraws some time after the key, so shots are taken until one
                // matches. If none does, wrong holds the last count, or -1 when the last shot
                // could not be loaded.
                const Picture shot = screenshot(id);
                wrong = shot.width > 0 ? differences(shot, want[i]) : -1;
                return wrong == 0;
            },
            30s);
        EXPECT_TRUE(shown) << wrong << " pixels differ from the headless picture";
    }
    key("ctrl+x");
    EXPECT_EQ(stop_program(), 0);
}

TEST_F(WindowOnXvfb, AResizedWindowShowsThePictureAtItsNewFit) {
    const std::string headless_dir = support::make_temp_dir();
    auto r = support::run_program("window_modes", "<Dump>", headless_dir);
    fs::remove_all(headless_dir);
    const Picture want = text_picture(support::screens_of(r.transcript).at(0));
    start_program();
    const std::string id = window_id();
    xdo("windowsize --sync " + id + " 800 600");
    int wrong = -1, width = 0;
    const bool shown = wait_for(
        [&] {
            const Picture shot = screenshot(id);
            width = shot.width;
            // A shot of any other width was taken before the resize and would match at the old
            // scale, so it is not compared.
            wrong = shot.width == 800 ? differences(shot, want) : -1;
            return wrong == 0;
        },
        30s);
    EXPECT_TRUE(shown) << wrong << " pixels differ at width " << width;
    key("ctrl+x");
    EXPECT_EQ(stop_program(), 0);
}

TEST_F(WindowOnXvfb, KeysReachTheProgramWithThePcsCodes) {
    start_program();
    // Two numbers are the PC's extended keys, a zero byte and then the key's code; one number is a
    // plain character. None of these keys is one that window_modes acts on, so the screen mode
    // stays put and the log holds nothing else.
    const std::pair<const char*, const char*> keys[] = {
        {"F1", "0,59"},     {"F10", "0,68"},    {"Up", "0,72"},         {"Down", "0,80"},
        {"Left", "0,75"},   {"Right", "0,77"},  {"ctrl+Left", "0,115"}, {"ctrl+Right", "0,116"},
        {"Prior", "0,73"},  {"Next", "0,81"},   {"Home", "0,71"},       {"End", "0,79"},
        {"Insert", "0,82"}, {"Delete", "0,83"}, {"BackSpace", "8"},     {"Return", "13"},
        {"KP_Enter", "13"}, {"Escape", "27"},   {"Tab", "9"},           {"a", "97"},
        {"shift+a", "65"},  {"1", "49"},        {"shift+comma", "60"},
    };
    std::vector<std::string> expected{"start"};
    for (const auto& [name, code] : keys) {
        key(name);
        expected.push_back(code);
    }
    ASSERT_TRUE(wait_for([&] { return log_lines().size() >= expected.size(); }))
        << support::read_file(log_);
    std::vector<std::string> got = log_lines();
    // Cuts off the process id, which differs from run to run.
    got[0] = got[0].substr(0, 5);
    EXPECT_EQ(got, expected);
    key("ctrl+x");
    EXPECT_EQ(stop_program(), 0);
}

TEST_F(WindowOnXvfb, CapsLockOfTheMachineWithTheRealShift) {
    start_program("TALVEX_LOCKS=64");  // the machine's Caps Lock is on
    EXPECT_NE(xdo("getwindowname " + window_id()).find("Caps Lock on"), std::string::npos);
    key("w");
    key("shift+w");
    // Three lines: the start, then one for each of the two keys.
    ASSERT_TRUE(wait_for([&] { return log_lines().size() >= 3; }));
    EXPECT_EQ(log_lines().at(1), "87");   // W
    EXPECT_EQ(log_lines().at(2), "119");  // w: Shift with Caps Lock gives the small letter
    key("ctrl+x");
    EXPECT_EQ(stop_program(), 0);
}

TEST_F(WindowOnXvfb, AHandOverKeepsTheOneWindowWhereItIs) {
    start_program();
    const std::vector<std::string> before = windows();
    ASSERT_EQ(before.size(), 1u);
    const std::string geometry = xdo("getwindowgeometry " + before[0]);
    key("n");
    ASSERT_TRUE(wait_for([&] { return log_lines().size() >= 3; })) << support::read_file(log_);
    EXPECT_EQ(log_lines().at(2).substr(0, 5), "start");  // the program started anew
    // The same id, not merely one window again, shows that the window was kept and not closed and
    // reopened.
    EXPECT_EQ(windows(), before);
    EXPECT_EQ(xdo("getwindowgeometry " + before[0]), geometry);
    key("F2");
    ASSERT_TRUE(wait_for([&] { return log_lines().size() >= 4; }));
    EXPECT_EQ(log_lines().at(3), "0,60") << "the program after the hand-over gets the keys";
    key("ctrl+x");
    EXPECT_EQ(stop_program(), 0);
    EXPECT_TRUE(wait_for([&] { return windows().empty(); })) << "the window ends with the suite";
}

// No Ctrl-X is sent here: the program must notice by itself that its window is gone. Had
// stop_program been forced to kill it, the result would be 137.
TEST_F(WindowOnXvfb, TheWindowsEndEndsTheProgram) {
    start_program();
    xdo("windowkill " + window_id());
    EXPECT_EQ(stop_program(), 0);
}

// Without any display the window runs on SDL's offscreen driver: the program starts and waits
// for keys instead of failing.
TEST(WindowWithoutDisplay, TheOffscreenDriverIsUsed) {
    const std::string dir = support::make_temp_dir(), log = dir + "/keys.log";
    const pid_t program = ::fork();
    if (program == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        // The child has dropped the display variables and any driver setting, so the program must
        // settle on the driver without help. The exec again makes the process id that of the
        // program, which the SIGTERM below relies on.
        const std::string command = "cd " + dir +
                                    " && exec env TALVEX_DISPLAY=window WINDOW_KEY_LOG=" + log +
                                    " " + bin_dir + "/window_modes </dev/null >/dev/null 2>&1";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool started = false;
    for (int i = 0; i < 200 && !started; ++i, std::this_thread::sleep_for(50ms))
        started = fs::exists(log);
    // The log appears as soon as the program starts its main loop; the pause gives a window that
    // fails to open time to bring the program down.
    std::this_thread::sleep_for(300ms);
    int status = 0;
    // 0 means that the program is still running, which is what the test wants.
    const pid_t ended = ::waitpid(program, &status, WNOHANG);
    EXPECT_TRUE(started);
    EXPECT_EQ(ended, 0) << "the program ended with status " << WEXITSTATUS(status);
    ::kill(program, SIGTERM);
    ::waitpid(program, &status, 0);
    fs::remove_all(dir);
}

}  // namespace
