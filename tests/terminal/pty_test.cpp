// The terminal backend on a pseudo-terminal whose other end the test holds: the exact bytes a
// program writes, the answers a terminal gives to the image query, and what waiting costs.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "screen_model.h"
#include "support/png_image.h"
#include "support/run_program.h"
#include "support/transcript.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pc::term::ScreenModel;
using Clock = std::chrono::steady_clock;

// The size of a pseudo-terminal: cells, and pixels (0 when it does not tell).
struct PtySize {
    unsigned short columns = 100, rows = 30, width_px = 0, height_px = 0;
};

// A program of the build running on a pseudo-terminal (100 x 30 unless told).
class PtyProgram {
  public:
    PtyProgram(const std::string& program, const std::string& dir,
               const char* term = "xterm-256color", PtySize size = {}) {
        winsize ws{};
        ws.ws_col = size.columns;
        ws.ws_row = size.rows;
        ws.ws_xpixel = size.width_px;
        ws.ws_ypixel = size.height_px;
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", term, 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("TALVEX_DISPLAY", "terminal", 1);
            setenv("TALVEX_PATH", TALVEX_BIN_DIR, 1);
            setenv("TALVEX_PRINTER", (dir + "/printer").c_str(), 1);
            unsetenv("TMUX");
            unsetenv("COLORTERM");
            std::string exe = std::string(TALVEX_BIN_DIR) + "/" + program;
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PtyProgram() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    pid_t pid() const { return pid_; }

    void type(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "write failed";
    }
    // Reads until no byte came for `quiet`, at most `limit`; `last` is when the last byte came.
    std::string read_until_quiet(std::chrono::milliseconds quiet,
                                 std::chrono::milliseconds limit = 5000ms) {
        std::string out;
        auto end = Clock::now() + limit;
        last = Clock::now();
        while (Clock::now() < end) {
            pollfd pfd{master_, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(quiet.count())) <= 0) break;
            char buf[8192];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
            last = Clock::now();
        }
        return out;
    }
    // Reads until `text` came; returns everything read.
    std::string read_until(const std::string& text, std::chrono::milliseconds limit = 10000ms) {
        std::string out;
        auto end = Clock::now() + limit;
        while (Clock::now() < end && out.find(text) == std::string::npos)
            out += read_until_quiet(20ms, 100ms);
        return out;
    }
    // Waits up to `limit` for the first byte of an answer, then reads until `quiet` passed
    // without a further byte.
    std::string read_answer(std::chrono::milliseconds quiet,
                            std::chrono::milliseconds limit = 10000ms) {
        pollfd pfd{master_, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(limit.count())) <= 0) return "";
        return read_until_quiet(quiet);
    }
    // The exit status once the program ended (what it wrote meanwhile goes to `output`), or -1
    // when it did not end within `limit` or did not exit normally.
    int wait_exit(std::string* output = nullptr, std::chrono::milliseconds limit = 10000ms) {
        auto end = Clock::now() + limit;
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < end) {
            std::string out = read_until_quiet(5ms, 20ms);
            if (output != nullptr) *output += out;
            if (out.empty()) std::this_thread::sleep_for(2ms);
        }
        if (done != pid_) return -1;
        ended_ = true;
        if (output != nullptr) *output += read_until_quiet(1ms, 100ms);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Clock::time_point last;

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
};

// Nanoseconds the process has run on a CPU.
long long cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
}

class TerminalOnPty : public testing::Test {
  protected:
    void SetUp() override { dir_ = support::make_temp_dir(); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(TerminalOnPty, TypingCostsFewBytesAndWaitingCostsNoCpu) {
    PtyProgram p("terminal_frame", dir_);
    std::string first = p.read_until("\x1b[?25h");  // the cursor comes after every cell
    ASSERT_NE(first.find("TERMINAL FRAME TEST"), std::string::npos);
    EXPECT_NE(first.find("\x1b[?1049h"), std::string::npos);
    p.read_until_quiet(200ms);

    auto typed = Clock::now();
    p.type("x");
    std::string update = p.read_answer(150ms);
    auto update_ms = std::chrono::duration<double, std::milli>(p.last - typed).count();
    EXPECT_NE(update.find('x'), std::string::npos);
    EXPECT_LT(update.size(), 50u) << testing::PrintToString(update);

    long long before = cpu_ns(p.pid());
    auto start = Clock::now();
    p.read_until_quiet(2000ms, 2000ms);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu_share = static_cast<double>(cpu_ns(p.pid()) - before) / 1e9 / seconds;
    // A poll loop that spins takes a whole core; waiting inside the backend takes well under a
    // per cent. The bound only tells the two apart, so a loaded machine does not trip it.
    EXPECT_LT(cpu_share, 0.2);

    std::cout << "one typed character: " << update.size() << " bytes, update finished after "
              << update_ms << " ms; waiting for a key: " << cpu_share * 100 << " % of a core\n";
    RecordProperty("typed_character_bytes", static_cast<int>(update.size()));
    RecordProperty("key_to_update_us", static_cast<int>(update_ms * 1000));
    RecordProperty("waiting_cpu_permille", static_cast<int>(cpu_share * 1000));

    p.type("\x1b[12~");  // F2 ends the program
    EXPECT_EQ(p.wait_exit(), 0);
}

// The image query is answered as a terminal with kitty graphics or with sixel would answer it.
TEST_F(TerminalOnPty, GraphicsScreensAsImagesWhenTheTerminalHasThem) {
    struct Case {
        const char* answer;
        const char* image_start;
        const char* image_end;  // what leaving the graphics screen sends
    };
    const std::vector<Case> cases = {
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c",
         "\x1b_Ga=T,f=100,i=1,q=2,c=80,r=25,C=1,m=", "\x1b_Ga=d,q=2\x1b\\"},
        {"\x1b[?62;4;22c", "\x1bP0;1;0q\"1;1;640;400#0;2;0;0;0#1;2;100;100;100", "\x1b[2J"},
    };
    for (const Case& c : cases) {
        PtyProgram p("terminal_frame", dir_);
        p.read_until("TERMINAL FRAME TEST");
        p.type("\x1b[15~");  // F5: the chart
        std::string query = p.read_until("\x1b[c");
        ASSERT_NE(query.find("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c"), std::string::npos)
            << testing::PrintToString(query);
        p.type(c.answer);
        std::string image = p.read_until(c.image_start);
        EXPECT_NE(image.find(c.image_start), std::string::npos)
            << testing::PrintToString(image.substr(0, 200));
        if (std::string(c.image_start).starts_with("\x1b_G")) {
            EXPECT_NE(image.find(";iVBORw0KGgo"), std::string::npos);  // a PNG
        }
        p.type("\x1b[18~");  // F7: the text screen again
        std::string text = p.read_until("TERMINAL FRAME TEST");
        EXPECT_NE(text.find(c.image_end), std::string::npos) << testing::PrintToString(text);
        p.type("\x1b[12~");
        EXPECT_EQ(p.wait_exit(), 0);
    }
}

// The bytes of base64 text.
std::string from_base64(std::string_view text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        std::size_t v = digits.find(c);
        if (v == std::string::npos) continue;  // '=' and anything else
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// The PNG of a kitty image sequence: the payloads of its chunks, base64-decoded.
std::string kitty_png(const std::string& output) {
    std::string data;
    for (std::size_t at = output.find("\x1b_G"); at != std::string::npos;
         at = output.find("\x1b_G", at + 1)) {
        std::size_t semicolon = output.find(';', at), end = output.find("\x1b\\", at);
        if (semicolon == std::string::npos || end == std::string::npos || semicolon > end) break;
        data += output.substr(semicolon + 1, end - semicolon - 1);
        if (output.compare(semicolon - 3, 3, "m=0") == 0) break;
    }
    return from_base64(data);
}

// In a larger terminal the picture covers the PC's screen enlarged by the whole-number fit,
// centred: kitty is told the cells to fill and gets the very PNG a headless run writes; a sixel
// image is scaled to the cells' pixels (one row less when the picture reaches the last row, where
// the cursor below it would scroll).
TEST_F(TerminalOnPty, ImagesAtTheWholeNumberFitFromTheHeadlessPixels) {
    auto headless = support::run_program("terminal_frame", "<F5><Dump><F7><F2>", dir_);
    std::string chart;
    for (const std::string& screen : support::screens_of(headless.transcript))
        if (chart.empty() && !support::image_of(screen).empty()) chart = screen;
    ASSERT_FALSE(chart.empty()) << headless.transcript;
    const support::Image want = support::read_png(dir_ + "/" + support::image_of(chart));
    struct Case {
        PtySize size;
        const char* answer;
        std::string image_start;
    };
    const std::string kitty = "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", sixel = "\x1b[?62;4;22c";
    const std::vector<Case> cases = {
        {{160, 50, 1600, 1000},
         kitty.c_str(),
         "\x1b[1;1H\x1b_Ga=T,f=100,i=1,q=2,c=160,r=50,C=1,m="},
        {{200, 60, 2000, 1200},
         kitty.c_str(),
         "\x1b[6;21H\x1b_Ga=T,f=100,i=1,q=2,c=160,r=50,C=1,m="},
        {{160, 50, 1600, 1000}, sixel.c_str(), "\x1b[1;1H\x1bP0;1;0q\"1;1;1568;980#"},
        {{200, 60, 2000, 1200}, sixel.c_str(), "\x1b[6;21H\x1bP0;1;0q\"1;1;1600;1000#"},
        {{250, 80, 2500, 1600}, sixel.c_str(), "\x1b[3;6H\x1bP0;1;0q\"1;1;2400;1500#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows) +
                     (c.answer == kitty ? " kitty" : " sixel"));
        PtyProgram p("terminal_frame", dir_, "xterm-256color", c.size);
        p.read_until("TERMINAL FRAME TEST");
        p.type("\x1b[15~");  // F5: the chart
        p.read_until("\x1b[c");
        p.type(c.answer);
        std::string image = p.read_until(c.answer == kitty ? "m=0;" : "\x1b\\");
        image += p.read_until_quiet(50ms);
        EXPECT_NE(image.find(c.image_start), std::string::npos)
            << testing::PrintToString(image.substr(0, 300));
        if (c.answer == kitty) {
            support::write_file(dir_ + "/shown.png", kitty_png(image));
            support::Image shown = support::read_png(dir_ + "/shown.png");
            EXPECT_EQ(shown.width, want.width);
            EXPECT_EQ(shown.height, want.height);
            EXPECT_TRUE(shown.rgb == want.rgb) << "the headless PNG's pixels";
        }
        p.type("\x1b[18~\x1b[12~");  // F7, F2
        EXPECT_EQ(p.wait_exit(), 0);
    }
}

// A terminal that never answers costs one bounded wait, once, and loses no key.
TEST_F(TerminalOnPty, SilentTerminalFallsBackToBraille) {
    PtyProgram p("terminal_frame", dir_);
    p.read_until("TERMINAL FRAME TEST");
    auto asked = Clock::now();
    p.type("\x1b[15~");  // F5: the chart, and the question about images
    std::string chart = p.read_until("CHART");
    EXPECT_NE(chart.find("\x1b[c"), std::string::npos);
    EXPECT_LT(Clock::now() - asked, 2500ms);  // half a second of waiting, and room to spare
    EXPECT_NE(chart.find("\xe2\xa3\x80"), std::string::npos);  // braille of the chart line
    p.type("\x1b[18~\x1b[15~");                                // F7, F5: not asked again
    std::string again = p.read_until("CHART");
    EXPECT_EQ(again.find("\x1b[c"), std::string::npos);
    p.type("\x1b[12~");
    EXPECT_EQ(p.wait_exit(), 0);

    PtyProgram q("terminal_frame", dir_);
    q.read_until("TERMINAL FRAME TEST");
    q.type("\x1b[15~");
    q.read_until("\x1b[c");
    q.type("\x1b[17~");  // F6 arrives while the program waits for an answer
    EXPECT_NE(q.read_until("HERCULES").find("HERCULES"), std::string::npos);
}

// After a command the terminal is raw again and the whole screen is drawn anew.
TEST_F(TerminalOnPty, CommandLeavesTheScreenToItAndDrawsItAgain) {
    PtyProgram p("terminal_frame", dir_);
    p.read_until("TERMINAL FRAME TEST");
    p.type("\x1b[19~");  // F8
    std::string out = p.read_until("TERMINAL FRAME TEST");
    std::size_t ran = out.find("command ran");
    ASSERT_NE(ran, std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);  // the command saw a cursor
    EXPECT_NE(out.find("\x1b[?1049h\x1b[?25l", ran), std::string::npos);
    EXPECT_NE(out.find("\x1b[2J", ran), std::string::npos);
    p.read_until_quiet(100ms);
    p.type("\x1b[17~");  // F6 reaches the program only in raw mode, not held for a line end
    EXPECT_NE(p.read_until("HERCULES").find("HERCULES"), std::string::npos);
    p.type("\x1b[12~");
    EXPECT_EQ(p.wait_exit(), 0);
}

// A lone Esc arrives once 25 ms passed without a further byte; an escape sequence whose bytes
// come apart within that time is still one key.
TEST_F(TerminalOnPty, LoneEscAfterTheWaitAndSequencesInPieces) {
    PtyProgram p("terminal_echo", dir_);
    p.read_until("KEY ECHO");
    p.read_until_quiet(100ms);
    auto typed = Clock::now();
    p.type("\x1b");
    std::string esc = p.read_until("27");
    auto waited = p.last - typed;  // when the answer's last byte came
    EXPECT_NE(esc.find("27"), std::string::npos);
    EXPECT_GE(waited, 24ms);   // 25 ms on the program's clock, which counts whole milliseconds
    EXPECT_LT(waited, 250ms);  // tens of milliseconds, with room for a busy machine
    p.type("\x18");
    EXPECT_EQ(p.wait_exit(), 0);

    // The pieces must come within the 25 ms, which a busy machine may not manage: an attempt
    // whose pieces came apart by more than 20 ms does not count and is made again.
    bool timely = false;
    for (int attempt = 0; attempt < 5 && !timely; ++attempt) {
        PtyProgram q("terminal_echo", dir_);
        q.read_until("KEY ECHO");
        q.read_until_quiet(50ms);
        auto first = Clock::now();
        q.type("\x1b");
        std::this_thread::sleep_for(5ms);
        q.type("[1;5");
        std::this_thread::sleep_for(5ms);
        q.type("D");
        timely = Clock::now() - first <= 20ms;
        std::string key = q.read_until("0,115");
        if (!timely) continue;
        // The first key, nothing typed from the pieces of the sequence.
        EXPECT_NE(key.find("1 = 0,115"), std::string::npos) << testing::PrintToString(key);
        q.type("\x18");
        EXPECT_EQ(q.wait_exit(), 0);
    }
    if (!timely) GTEST_SKIP() << "the pieces never came within 20 ms of each other";
}

// Keys typed while one program hands over to the next meet the terminal's own settings for a
// moment, and the terminal echoes them where the cursor was; the next program's screen leaves
// none of them, also beyond its 80 x 25 cells.
TEST_F(TerminalOnPty, KeysTypedDuringAHandOverLeaveNoTrace) {
    PtyProgram p("terminal_echo", dir_);
    ScreenModel screen(100, 30);
    std::string out = p.read_until("KEY ECHO");
    out += p.read_until_quiet(50ms);
    // Ctrl-N: the program starts anew, with x typed all the while; the cursor waits at row 2,
    // column 79, so that two echoed keys reach beyond the view. Three times, as the moment is
    // short.
    int typed = 0;
    for (int round = 0; round < 3; ++round) {
        p.type("\x0e");
        typed = 0;
        auto end = Clock::now() + 60ms;
        while (Clock::now() < end) {
            p.type("x");
            ++typed;
            std::this_thread::sleep_for(300us);
            out += p.read_until_quiet(0ms, 1ms);
        }
        p.type("\x1bOP");  // F1 after the last x: its code shows once every key arrived
        out += p.read_until("0,59");
    }
    screen.feed(out);
    EXPECT_EQ(screen.outside_the_view(), "");
    auto text = [&](int row, int col, int length) {
        std::string t;
        for (int c = col; c < col + length; ++c) t += static_cast<char>(screen.pc_at(row, c));
        return t;
    };
    EXPECT_EQ(text(1, 1, 8), "KEY ECHO");
    // Every key of the last round reached the program that started: the x and F1.
    std::string last = "KEY " + std::to_string(typed + 1) + " = 0,59";
    EXPECT_EQ(text(3, 1, static_cast<int>(last.size())), last);
    p.type("\x18");
    EXPECT_EQ(p.wait_exit(), 0);
}

// The Linux console: no alternate screen (so the shell's text is cleared), 16 colours, its own
// cursor shapes.
TEST_F(TerminalOnPty, LinuxConsole) {
    PtyProgram p("terminal_frame", dir_, "linux");
    std::string first = p.read_until("\x1b[?25h");  // the cursor comes after every cell
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(first.find("\x1b[0;97;44m"), std::string::npos);
    EXPECT_NE(first.find("\x1b[?2c"), std::string::npos);
    EXPECT_EQ(first.find(" q"), std::string::npos);
    p.type("\x1b[[B");  // F2 as the console sends it
    std::string last;
    EXPECT_EQ(p.wait_exit(&last), 0);
    EXPECT_NE(last.find("\x1b[?0c"), std::string::npos);
}

// One program handing over to the next never shows the shell's screen in between.
TEST_F(TerminalOnPty, HandOverStaysOnTheAlternateScreen) {
    PtyProgram p("terminal_echo", dir_);
    p.read_until("KEY ECHO");
    // Ctrl-N: the echo program starts itself anew; the key typed ahead reaches the new one.
    p.type("\x0e\x1bOP");
    std::string after = p.read_until("KEY 1 = 0,59");
    EXPECT_NE(after.find("KEY ECHO"), std::string::npos);
    EXPECT_EQ(after.find("\x1b[?1049l"), std::string::npos) << testing::PrintToString(after);
    EXPECT_EQ(after.find("\x1b[2J"), std::string::npos);  // drawn over, not blanked first
    p.type("a");
    after = p.read_until("2 = 97");
    EXPECT_NE(after.find("2 = 97"), std::string::npos) << testing::PrintToString(after);
    p.type("\x18");
    std::string end;
    EXPECT_EQ(p.wait_exit(&end), 0);
    EXPECT_NE(end.find("\x1b[?1049l"), std::string::npos);
}

}  // namespace
