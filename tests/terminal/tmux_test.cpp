// The terminal backend in a real terminal: programs run in a detached tmux session on a private
// socket; keys go in with send-keys, the screen comes back with capture-pane.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "screen_model.h"
#include "support/png_image.h"
#include "support/run_program.h"
#include "support/transcript.h"

namespace {

namespace fs = std::filesystem;
using pc::term::ScreenModel;
using Rows = std::vector<std::u32string>;
using namespace std::chrono_literals;

const std::string bin_dir = TALVEX_BIN_DIR;

bool tmux_installed() {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    std::string dir;
    while (std::getline(path, dir, ':'))
        if (!dir.empty() && access((dir + "/tmux").c_str(), X_OK) == 0) return true;
    return false;
}

std::u32string from_utf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t u = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < len && i + k < s.size(); ++k)
            u = (u << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += u;
        i += static_cast<std::size_t>(len);
    }
    return out;
}

// Runs a command without a shell and returns its standard output. A command that starts the
// tmux server gets no pipe: the server would keep it open for ever.
std::string run_tool(const std::vector<std::string>& args, bool output = true) {
    int out[2];
    if (pipe(out) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(output ? out[1] : null, 1);
        dup2(null, 2);
        close(out[1]);
        close(out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

// One tmux server on a private socket in a folder of its own; the server is killed and the
// socket removed at the end (tmux leaves its socket behind when killed).
class Tmux {
  public:
    Tmux() : socket_dir_(support::make_temp_dir()), socket_(socket_dir_ + "/tmux") {
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("TMUX");       // tests run from inside tmux start a server of their own
        unsetenv("COLORTERM");  // the colour tests choose the level through TERM alone
    }
    ~Tmux() {
        tmux({"kill-server"}, false);
        std::error_code ec;
        fs::remove_all(socket_dir_, ec);
    }

    // Starts `command` through sh in `dir` in a pane of `columns` x `rows`.
    void start(const std::string& command, const std::string& dir, int columns = 100,
               int rows = 30) {
        tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns), "-y",
              std::to_string(rows), "-c", dir, command},
             false);
    }
    std::string tmux(std::vector<std::string> args, bool output = true) {
        args.insert(args.begin(), {"tmux", "-u", "-S", socket_});
        return run_tool(args, output);
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"send-keys"};
        args.insert(args.end(), names.begin(), names.end());
        tmux(args);
    }
    void literal(const std::string& text) { tmux({"send-keys", "-l", text}); }
    // The whole pane, and the pane's size in cells.
    Rows capture_pane() {
        Rows rows;
        std::istringstream in(tmux({"capture-pane", "-p", ";", "display", "-p",
                                    "#{pane_width} #{pane_height} #{alternate_on}"}));
        for (std::string line; std::getline(in, line);) rows.push_back(from_utf8(line));
        std::istringstream size(rows.empty() ? ""
                                             : std::string(rows.back().begin(), rows.back().end()));
        if (!rows.empty()) rows.pop_back();
        size >> columns_ >> rows_ >> alternate_;
        return rows;
    }
    // The whole pane with the colours of its cells.
    ScreenModel capture_cells() {
        capture_pane();  // the pane's size
        std::string lines = tmux({"capture-pane", "-e", "-p"});
        while (!lines.empty() && lines.back() == '\n') lines.pop_back();
        ScreenModel pane(columns_, rows_);
        for (char c : lines)
            pane.feed(c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1));
        return pane;
    }
    // The pane from where the PC's 80 x 25 text cells start (centred in a larger pane), so that
    // rows and columns are the PC's; the whole pane when the shell has it.
    Rows capture() {
        Rows pane = capture_pane();
        auto [top, left] = text_origin();
        Rows rows;
        for (std::size_t r = static_cast<std::size_t>(top - 1); r < pane.size(); ++r)
            rows.push_back(pane[r].size() >= static_cast<std::size_t>(left - 1)
                               ? pane[r].substr(static_cast<std::size_t>(left - 1))
                               : U"");
        return rows;
    }
    // The terminal row and column of the PC's first text cell.
    std::pair<int, int> text_origin() const {
        if (columns_ < 80 || rows_ < 25 || alternate_ == 0) return {1, 1};
        return {(rows_ - 25) / 2 + 1, (columns_ - 80) / 2 + 1};
    }
    // The cursor as the PC's row and column from 0 (tmux's cursor_y, cursor_x), and whether it
    // is shown.
    std::string pc_cursor() {
        std::istringstream in(query("#{cursor_y} #{cursor_x} #{cursor_flag}"));
        int y = 0, x = 0, flag = 0;
        in >> y >> x >> flag;
        auto [top, left] = text_origin();
        return std::to_string(y - top + 1) + "," + std::to_string(x - left + 1) + "," +
               std::to_string(flag);
    }
    std::string query(const std::string& format) {
        std::string s = tmux({"display", "-p", format});
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    // Polls the pane until `ok` holds; false after the timeout, which is generous because a
    // busy machine may take seconds to start tmux and the program.
    bool wait_for(const std::function<bool(const Rows&)>& ok,
                  std::chrono::milliseconds limit = 15000ms, bool whole_pane = false) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            last_ = whole_pane ? capture_pane() : capture();
            if (ok(last_)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    std::string last_screen() const {
        std::string out;
        for (const auto& row : last_) {
            for (char32_t c : row) out += c < 0x80 ? static_cast<char>(c) : '@';
            out += '\n';
        }
        return out;
    }

  private:
    std::string socket_dir_;
    std::string socket_;
    Rows last_;
    int columns_ = 0, rows_ = 0, alternate_ = 1;
};

// The text at terminal row `row`, column `col` (both from 1), or "" outside the pane.
std::u32string text_at(const Rows& rows, int row, int col, std::size_t length) {
    if (row < 1 || row > static_cast<int>(rows.size())) return U"";
    const std::u32string& r = rows[row - 1];
    if (col < 1 || static_cast<std::size_t>(col - 1) >= r.size()) return U"";
    return r.substr(col - 1, length);
}

bool contains(const Rows& rows, const std::u32string& text) {
    for (const auto& r : rows)
        if (r.find(text) != std::u32string::npos) return true;
    return false;
}

std::string program_command(const std::string& program, const std::string& before = "",
                            const std::string& after = "") {
    return "env TALVEX_DISPLAY=terminal TALVEX_PATH=" + bin_dir +
           " TALVEX_PRINTER=printer TALVEX_CLOCK='01-02-2026 10:20:30' " + before + " " + bin_dir +
           "/" + program + "; echo EXIT=$?; " + after + " sleep 30";
}

class TerminalInTmux : public testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
        dir_ = support::make_temp_dir();
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(TerminalInTmux, FrameScreenTextsAtTheirRowsAndColumns) {
    Tmux t;
    t.start(program_command("terminal_frame"), dir_);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TERMINAL FRAME TEST"); }))
        << t.last_screen();
    Rows rows = t.capture();
    EXPECT_EQ(text_at(rows, 1, 1, 3), U"╔══");
    EXPECT_EQ(text_at(rows, 1, 79, 2), U"═╗");
    EXPECT_EQ(text_at(rows, 13, 1, 1), U"║");
    EXPECT_EQ(text_at(rows, 13, 80, 1), U"║");
    EXPECT_EQ(text_at(rows, 24, 1, 2), U"╚═");
    EXPECT_EQ(text_at(rows, 24, 80, 1), U"╝");
    EXPECT_EQ(text_at(rows, 2, 31, 19), U"TERMINAL FRAME TEST");
    EXPECT_EQ(text_at(rows, 10, 20, 18), U"Name: ████████████");
    EXPECT_EQ(text_at(rows, 25, 1, 50), U"F2 = Exit   F5 = Chart   F6 = Text graphics   → ■");
    EXPECT_EQ(t.pc_cursor(), "9,25,1");

    t.literal("Ab");
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return text_at(x, 10, 26, 3) == U"Ab█"; }))
        << t.last_screen();
    EXPECT_EQ(t.pc_cursor(), "9,27,1");
}

// The PC's colours as tmux understood them (capture-pane -e shows its own SGR for each cell).
TEST_F(TerminalInTmux, PcColoursOnSixteenAndOnIndexedColours) {
    struct Case {
        const char* term;
        const char* name_colours;   // yellow on red
        const char* field_colours;  // black on light grey
        const char* frame_colours;  // white on blue
    };
    const std::vector<Case> cases = {
        {"screen", "\x1b[93m\x1b[41m", "\x1b[30m\x1b[47m", "\x1b[97m\x1b[44m"},
        {"tmux-256color", "\x1b[38;5;227m\x1b[48;5;124m", "\x1b[38;5;16m\x1b[48;5;248m",
         "\x1b[38;5;231m\x1b[48;5;19m"},
    };
    for (const Case& c : cases) {
        Tmux t;
        t.start(program_command("terminal_frame", std::string("TERM=") + c.term), dir_);
        ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TERMINAL FRAME TEST"); }))
            << t.last_screen();
        t.capture();
        const std::string line = std::to_string(t.text_origin().first + 8);
        std::istringstream in(t.tmux({"capture-pane", "-p", "-e", "-S", line, "-E", line}));
        std::string row;
        std::getline(in, row);
        std::string name =
            std::string(c.name_colours) + "Name: " + c.field_colours + "\xe2\x96\x88";
        EXPECT_NE(row.find(name), std::string::npos)
            << c.term << ": " << testing::PrintToString(row);
        EXPECT_NE(row.find(std::string(c.frame_colours) + "    "), std::string::npos)
            << c.term << ": " << testing::PrintToString(row);
    }
}

TEST_F(TerminalInTmux, WithoutUtf8TheFrameIsAscii) {
    Tmux t;
    t.start(program_command("terminal_frame", "LC_ALL=C LANG=C"), dir_);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TERMINAL FRAME TEST"); }))
        << t.last_screen();
    Rows rows = t.capture();
    EXPECT_EQ(text_at(rows, 1, 1, 3), U"+--");
    EXPECT_EQ(text_at(rows, 13, 80, 1), U"|");
    EXPECT_EQ(text_at(rows, 10, 20, 18), U"Name: ############");
    EXPECT_EQ(text_at(rows, 25, 47, 3), U"? #");
}

TEST_F(TerminalInTmux, EveryKeyReachesTheProgramWithItsPcCode) {
    struct KeyCase {
        std::string tmux_key;  // a send-keys key name, or "-l" + literal text
        std::string code;
    };
    const std::vector<KeyCase> cases = {
        {"F1", "0,59"},      {"F2", "0,60"},       {"F3", "0,61"},    {"F4", "0,62"},
        {"F5", "0,63"},      {"F6", "0,64"},       {"F7", "0,65"},    {"F8", "0,66"},
        {"F9", "0,67"},      {"F10", "0,68"},      {"Home", "0,71"},  {"Up", "0,72"},
        {"PPage", "0,73"},   {"Left", "0,75"},     {"Right", "0,77"}, {"End", "0,79"},
        {"Down", "0,80"},    {"NPage", "0,81"},    {"IC", "0,82"},    {"DC", "0,83"},
        {"C-Left", "0,115"}, {"C-Right", "0,116"}, {"BSpace", "8"},   {"Enter", "13"},
        {"Escape", "27"},    {"Tab", "9"},         {"-la", "97"},     {"-lZ", "90"},
        {"-l~", "126"},      {"-l ", "32"},        {"-l<", "60"},     {"-lé", "130"},
        {"-l─", "196"},
    };
    Tmux t;
    t.start(program_command("terminal_echo"), dir_);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"KEY ECHO"); }))
        << t.last_screen();
    int count = 0;
    for (const KeyCase& c : cases) {
        if (c.tmux_key.starts_with("-l"))
            t.literal(c.tmux_key.substr(2));
        else
            t.keys({c.tmux_key});
        ++count;
        std::string expected = "KEY " + std::to_string(count) + " = " + c.code;
        std::u32string want(expected.begin(), expected.end());
        // capture-pane leaves out the blanks at the end of the row
        bool arrived = t.wait_for([&](const Rows& x) { return x.size() > 2 && x[2] == want; });
        EXPECT_TRUE(arrived) << c.tmux_key << " should give " << c.code << "\n" << t.last_screen();
        if (!arrived) break;  // the count no longer matches what the program saw
    }
    t.keys({"C-x"});
    EXPECT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"EXIT=0"); }))
        << t.last_screen();
}

TEST_F(TerminalInTmux, GraphicsScreensAsBrailleOrAsText) {
    Tmux t;
    t.start(program_command("terminal_frame"), dir_);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TERMINAL FRAME TEST"); }));
    t.keys({"F5"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return text_at(x, 2, 10, 5) == U"CHART"; }))
        << t.last_screen();
    Rows rows = t.capture();
    // The box around the screen: its corners as braille, dots on the outer pixels only.
    EXPECT_EQ(text_at(rows, 1, 1, 1), U"⡏");
    EXPECT_EQ(text_at(rows, 1, 80, 1), U"⢹");
    EXPECT_EQ(text_at(rows, 25, 1, 1), U"⣇");
    EXPECT_EQ(text_at(rows, 25, 80, 1), U"⣸");
    EXPECT_EQ(text_at(rows, 13, 1, 1), U"⡇");
    // The one-pixel line on pixel row 150: the lowest dot row of terminal row 19.
    EXPECT_EQ(text_at(rows, 19, 10, 20), std::u32string(20, U'⣀'));
    // Text drawn on the graphics screen stays text.
    EXPECT_EQ(text_at(rows, 2, 9, 7), U" CHART ");

    t.keys({"F6"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return text_at(x, 5, 30, 13) == U"HERCULES MENU"; }))
        << t.last_screen();
    rows = t.capture();
    EXPECT_EQ(text_at(rows, 7, 30, 15), U"1. First choice");
    for (const auto& row : rows)
        for (char32_t c : row) EXPECT_FALSE(c >= 0x2800 && c <= 0x28FF) << t.last_screen();

    t.keys({"F7"});
    EXPECT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TERMINAL FRAME TEST"); }))
        << t.last_screen();
}

TEST_F(TerminalInTmux, SmallTerminalAsksForRoomAndResumes) {
    Tmux t;
    t.start(program_command("terminal_frame"), dir_, 70, 20);
    ASSERT_TRUE(t.wait_for([](const Rows& x) {
        return contains(x, U"Please enlarge the terminal");
    })) << t.last_screen();
    EXPECT_TRUE(contains(t.capture(), U"at least 80 x 25 (it is 70 x 20)"));
    t.tmux({"resize-window", "-x", "90", "-y", "24"});
    EXPECT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"(it is 90 x 24)"); }))
        << t.last_screen();
    // In a narrow terminal the request breaks between words.
    t.tmux({"resize-window", "-x", "22", "-y", "24"});
    EXPECT_TRUE(t.wait_for([](const Rows& x) {
        return text_at(x, 1, 1, 22) == U"Please enlarge the" &&
               text_at(x, 2, 1, 22) == U"terminal to at least" &&
               text_at(x, 3, 1, 22) == U"80 x 25 (it is 22 x" && text_at(x, 4, 1, 22) == U"24).";
    })) << t.last_screen();
    // Keys typed meanwhile do not reach the program, which the user cannot see.
    t.literal("Zz");
    std::this_thread::sleep_for(500ms);
    t.tmux({"resize-window", "-x", "100", "-y", "30"});
    EXPECT_TRUE(t.wait_for([](const Rows& x) {
        return text_at(x, 2, 31, 19) == U"TERMINAL FRAME TEST";
    })) << t.last_screen();
    Rows rows = t.capture();
    EXPECT_FALSE(contains(rows, U"Please enlarge"));
    EXPECT_EQ(text_at(rows, 10, 20, 18), U"Name: ████████████") << t.last_screen();
    t.literal("Ab");
    EXPECT_TRUE(t.wait_for([](const Rows& x) { return text_at(x, 10, 20, 9) == U"Name: Ab█"; }))
        << t.last_screen();
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program started by the pane's shell.
pid_t child_of(pid_t shell) {
    std::string path =
        "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
    std::istringstream in(read_text(path));
    pid_t pid = 0;
    in >> pid;
    return pid;
}

// The terminal settings are as before on every way out: a normal end, a fatal error (whose
// message must be readable afterwards), Ctrl-C, kill, hang-up; the signals' ways out say so in
// one line on the shell's screen.
TEST_F(TerminalInTmux, TerminalSettingsComeBackOnEveryWayOut) {
    struct Ending {
        const char* name;
        int signal;       // sent to the program, 0 for none
        const char* key;  // typed, "" for none
        const char* status;
        std::u32string line;  // on standard error after the terminal is back
    };
    const std::vector<Ending> endings = {
        {"F2", 0, "F2", "0", U""},
        {"fatal error", 0, "F9", "1", U"FRAME: failed on purpose"},
        {"Ctrl-C", 0, "C-c", "130", U"TALVEX: interrupted in FRAME; nothing was written half-way"},
        {"SIGTERM", SIGTERM, "", "143",
         U"TALVEX: ended by SIGTERM in FRAME; nothing was written half-way"},
        {"SIGHUP", SIGHUP, "", "129",
         U"TALVEX: ended by SIGHUP in FRAME; nothing was written half-way"},
    };
    for (const Ending& e : endings) {
        Tmux t;
        fs::remove(dir_ + "/done");
        // The shell survives the Ctrl-C that ends the program, to report its status.
        t.start("trap : INT; stty -g > before; " +
                    program_command("terminal_frame", "", "stty -g > after; touch done;"),
                dir_);
        ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TERMINAL FRAME TEST"); }))
            << e.name << "\n"
            << t.last_screen();
        if (e.signal != 0) {
            pid_t shell = std::stoi(t.query("#{pane_pid}"));
            pid_t program = child_of(shell);
            ASSERT_GT(program, 0) << e.name;
            kill(program, e.signal);
        } else {
            t.keys({e.key});
        }
        std::string exit_line = std::string("EXIT=") + e.status;
        ASSERT_TRUE(t.wait_for([&](const Rows& x) {
            return contains(x, std::u32string(exit_line.begin(), exit_line.end()));
        })) << e.name
            << "\n"
            << t.last_screen();
        ASSERT_TRUE(t.wait_for([&](const Rows&) { return fs::exists(dir_ + "/done"); })) << e.name;
        EXPECT_EQ(read_text(dir_ + "/after"), read_text(dir_ + "/before")) << e.name;
        EXPECT_EQ(t.query("#{alternate_on},#{cursor_flag}"), "0,1") << e.name;
        if (!e.line.empty()) {
            EXPECT_TRUE(contains(t.capture(), e.line)) << e.name << "\n" << t.last_screen();
        }
        if (e.signal == 0 && e.key != std::string("C-c")) {
            EXPECT_FALSE(contains(t.capture(), U"TALVEX: interrupted")) << t.last_screen();
        }
    }
}

// Waits for the stopped program to give the terminal back, continues it and checks that it
// took the terminal over again; then ends it.
void stop_and_continue(Tmux& t, pid_t program, const std::string& dir) {
    EXPECT_TRUE(t.wait_for([&](const Rows&) { return t.query("#{alternate_on}") == "0"; }));
    EXPECT_EQ(t.query("#{cursor_flag}"), "1");
    kill(program, SIGCONT);
    EXPECT_TRUE(t.wait_for([&](const Rows& x) {
        return t.query("#{alternate_on}") == "1" && text_at(x, 2, 31, 19) == U"TERMINAL FRAME TEST";
    })) << t.last_screen();
    t.literal("k");  // raw mode again: the key reaches the field at once
    EXPECT_TRUE(t.wait_for([](const Rows& x) { return text_at(x, 10, 26, 2) == U"k█"; }))
        << t.last_screen();
    t.keys({"F2"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"EXIT=0"); }))
        << t.last_screen();
    ASSERT_TRUE(t.wait_for([&](const Rows&) { return !read_text(dir + "/after").empty(); }));
    EXPECT_EQ(read_text(dir + "/after"), read_text(dir + "/before"));
}

// Stopped by Ctrl-Z or from outside, the program gives the terminal back; continued, it takes
// it over again.
TEST_F(TerminalInTmux, StopAndContinue) {
    for (bool by_key : {true, false}) {
        Tmux t;
        fs::remove(dir_ + "/after");
        t.start("stty -g > before; " + program_command("terminal_frame", "", "stty -g > after;"),
                dir_);
        ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TERMINAL FRAME TEST"); }))
            << t.last_screen();
        pid_t program = child_of(std::stoi(t.query("#{pane_pid}")));
        ASSERT_GT(program, 0);
        if (by_key)
            t.keys({"C-z"});
        else
            kill(program, SIGTSTP);
        stop_and_continue(t, program, dir_);
    }
}

// Rows as text, with '@' for every character outside ASCII.
std::string text_of(const Rows& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (char32_t c : row) out += c < 0x80 ? static_cast<char>(c) : '@';
        out += '\n';
    }
    return out;
}

// The screens where a headless run of `script` stopped at <Dump>: the screen blocks of its
// transcript that no hand-over or end follows (the programs add those themselves).
struct Checkpoint {
    bool graphics = false;
    Rows rows;  // 25 rows of 80 characters
};
std::vector<Checkpoint> checkpoints_of(const std::string& transcript) {
    std::vector<Checkpoint> out;
    std::istringstream in(transcript);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("--- screen ")) continue;
        Checkpoint c;
        c.graphics = lines[i].find("mode=text") == std::string::npos;
        for (std::size_t r = i + 1; r <= i + 25 && r < lines.size(); ++r)
            c.rows.push_back(from_utf8(lines[r]));
        std::size_t end = i;
        while (end < lines.size() && lines[end] != "--- end") ++end;
        bool automatic = end + 1 < lines.size() && (lines[end + 1].starts_with("--- handover") ||
                                                    lines[end + 1].starts_with("--- exit"));
        if (!automatic) out.push_back(c);
    }
    return out;
}

// The script's keys up to the next <Dump> (from `at`, which moves past it) as send-keys calls.
std::vector<std::vector<std::string>> keys_until_dump(const std::string& script, std::size_t& at) {
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Enter", "Enter"}, {"Esc", "Escape"}, {"BS", "BSpace"}, {"PgUp", "PPage"},
        {"PgDn", "NPage"},  {"Ins", "IC"},     {"Del", "DC"},    {"lt", "-l<"}};
    std::vector<std::vector<std::string>> calls;
    while (at < script.size()) {
        if (script[at] != '<') {
            calls.push_back({"-l", std::string(1, script[at++])});
            continue;
        }
        std::size_t close = script.find('>', at);
        std::string name = script.substr(at + 1, close - at - 1);
        at = close + 1;
        if (name == "Dump") break;
        std::string key = name;
        for (const auto& [script_name, tmux_name] : names)
            if (name == script_name) key = tmux_name;
        if (key.starts_with("-l"))
            calls.push_back({"-l", key.substr(2)});
        else
            calls.push_back({key});
    }
    return calls;
}

const std::u32string image_hint =
    U"A terminal with kitty or sixel graphics shows this chart as a picture.";

// Where the pane differs from the checkpoint shown at `origin` (the terminal row and column of
// its first cell): "" when it shows it, else the first difference. The pane is larger than the
// PC's screen: around its 80 x 25 cells it must be blank (nothing left over from an earlier
// screen or program), but for the image hint on the row below a graphics screen. capture-pane
// leaves out the blanks at the end of a row.
std::string difference(const Rows& pane, const Checkpoint& want, std::pair<int, int> origin) {
    const auto [top, left] = origin;
    const auto size = [](int n) { return static_cast<std::size_t>(n); };
    for (std::size_t row = 1; row <= std::max(size(top + 24), pane.size()); ++row) {
        std::u32string have = row <= pane.size() ? pane[row - 1] : U"";
        if (want.graphics && row == size(top + 25) && have.find(image_hint) != std::u32string::npos)
            continue;
        for (std::size_t col = 1; col <= std::max(size(left + 79), have.size()); ++col) {
            char32_t got = col <= have.size() ? have[col - 1] : U' ';
            char32_t expected = U' ';
            const std::size_t pc_row = row - size(top) + 1, pc_col = col - size(left) + 1;
            if (row >= size(top) && col >= size(left) && pc_row <= 25 && pc_col <= 80 &&
                pc_row <= want.rows.size()) {
                const std::u32string& w = want.rows[pc_row - 1];
                expected = pc_col <= w.size() ? w[pc_col - 1] : U' ';
                // On a graphics screen braille may fill what is not text, but nothing else.
                if (want.graphics && expected == U' ' && got >= 0x2800 && got <= 0x28FF) continue;
            }
            if (got != expected)
                return "row " + std::to_string(row) + ", column " + std::to_string(col);
        }
    }
    return "";
}

// Sets the display letter (the second item of the Weibull configuration) of a demo.
void set_display(const std::string& dir, char letter) {
    std::string path = dir + "/WBL.CNF";
    std::string text = support::read_file(path);
    std::size_t at = text.find("\",\"");
    ASSERT_NE(at, std::string::npos) << text;
    text[at + 3] = letter;
    support::write_file(path, text);
}

// A walk through the reliability programs, from the suite menu to a graph and back and to the
// import/export program, in a pane larger than the PC's screen, on the colour display and on
// the monochrome one (whose menus are graphics screens holding only text): at each stop the
// terminal shows what the same keys give headless, with nothing left from the screens before.
TEST_F(TerminalInTmux, SuiteWalkShowsTheHeadlessScreens) {
    const std::string script =
        "<Dump>2<Enter><Dump>"  // the suite menu, the Weibull menu
        "2<Enter>1<Enter>hours<Enter>0<Enter>10<Enter>3<Enter>n<Enter><Dump>"  // set-up
        "<F1>1<Enter><Dump>1<Enter>1<Enter>1<Enter><Dump>"                     // parts, the graph
        "<F2><Dump><F2><Dump>"                                                 // set-up, menu
        "3<Enter><Dump>1<Enter>1<Enter><Dump>"                                 // transfer menu
        "<F2><Dump><F2><Dump><F2><Dump>3<Enter>";                              // back to the start
    for (char display : {'C', 'H'}) {
        SCOPED_TRACE(std::string("display ") + display);
        std::string headless_dir = support::make_temp_dir();
        std::string terminal_dir = support::make_temp_dir();
        for (const std::string& dir : {headless_dir, terminal_dir}) {
            run_tool({bin_dir + "/tvxdb", "demo", dir});
            set_display(dir, display);
        }
        auto result = support::run_program("HUB-MAIN", script, headless_dir);
        fs::remove_all(headless_dir);
        ASSERT_EQ(result.status, 0) << result.err;
        std::vector<Checkpoint> stops = checkpoints_of(result.transcript);
        ASSERT_EQ(stops.size(), 12u) << result.transcript;
        EXPECT_TRUE(stops[4].graphics);  // the graph

        Tmux t;
        t.start(program_command("HUB-MAIN"), terminal_dir);
        std::size_t at = 0;
        for (std::size_t stop = 0; stop < stops.size(); ++stop) {
            for (const auto& call : keys_until_dump(script, at)) t.keys(call);
            auto differs = [&](const Rows& x) {
                return difference(x, stops[stop], t.text_origin());
            };
            bool same =
                t.wait_for([&](const Rows& x) { return differs(x).empty(); }, 15000ms, true);
            Rows now = t.capture_pane();
            ASSERT_TRUE(same) << "stop " << stop + 1 << ": " << differs(now) << "\nthe pane:\n"
                              << text_of(now) << "headless:\n"
                              << text_of(stops[stop].rows);
        }
        t.literal("3");
        t.keys({"Enter"});
        EXPECT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"EXIT=0"); }))
            << t.last_screen();
        fs::remove_all(terminal_dir);
    }
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A print job's PNG holds the screen scaled by whole numbers, and its pHYs chunk makes it the
// monitor's 4 : 3 on paper and in a viewer.
void expect_printed_at_monitor_proportions(const std::string& path, int screen_width,
                                           int screen_height) {
    const std::string png = support::read_file(path);
    ASSERT_GT(png.size(), 33u) << path;
    const auto width = big_endian(png, 16), height = big_endian(png, 20);  // IHDR
    EXPECT_EQ(width % static_cast<std::uint32_t>(screen_width), 0u) << width;
    EXPECT_EQ(height % static_cast<std::uint32_t>(screen_height), 0u) << height;
    EXPECT_GT(width, static_cast<std::uint32_t>(screen_width)) << "scaled";
    const std::size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos) << "no pHYs chunk";
    const double per_metre_x = big_endian(png, phys + 4), per_metre_y = big_endian(png, phys + 8);
    ASSERT_GT(per_metre_x * per_metre_y, 0);
    EXPECT_NEAR((width / per_metre_x) / (height / per_metre_y), 4.0 / 3.0, 0.02);
}

// Types each text and presses Enter after it.
void type_lines(Tmux& t, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        t.literal(line);
        t.keys({"Enter"});
    }
}

// A session as a new user has it: the entries keep the case typed with the terminal's own
// Shift and Caps Lock while the programs have the machine's Caps Lock on; after F3 the title
// names the job, and when the suite returns to the shell one line lists the jobs and their
// folder.
TEST_F(TerminalInTmux, TypedCaseAndPrintJobsInTitleAndOnLeaving) {
    run_tool({bin_dir + "/tvxdb", "demo", dir_});
    const std::string printer = dir_ + "/printer";
    Tmux t;
    t.start(program_command("HUB-MAIN"), dir_, 200, 30);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"ENTER ITEM No."); }))
        << t.last_screen();
    EXPECT_EQ(t.query("#{pane_title}"), "TALVEX");
    type_lines(t, {"2"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"SET DATA PATH"); }))
        << t.last_screen();
    t.keys({"F1"});
    type_lines(t, {"WOLD\\"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) {
        return contains(x, U"Current Data Path: WOLD\\ ");
    })) << t.last_screen();

    // The set-up: two plots (the theoretical line is one), "hours" typed in lower case, and
    // the theoretical line answered with a capital Y, which asks for its slope.
    type_lines(t, {"2"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"No. WEIBULL PLOTS"); }))
        << t.last_screen();
    type_lines(t, {"2", "hours", "0", "10", "3", "Y"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) {
        return contains(x, U"UNITS  HOURS") && contains(x, U"ENTER SLOPE");
    })) << t.last_screen();
    type_lines(t, {"2", "100"});
    t.keys({"F1"});
    type_lines(t, {"1", "1", "1", "1"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"PRINT F3"); }))
        << t.last_screen();

    t.keys({"F3"});
    const std::string title = "TALVEX: printed job-0001.png in " + printer;
    ASSERT_TRUE(t.wait_for([&](const Rows&) { return t.query("#{pane_title}") == title; }))
        << t.query("#{pane_title}");
    expect_printed_at_monitor_proportions(printer + "/job-0001.png", 640, 200);

    for (int back = 0; back < 3; ++back) t.keys({"F2"});  // set-up, Weibull menu, suite menu
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"LEAVES TO THE SHELL"); }))
        << t.last_screen();
    type_lines(t, {"3"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"EXIT=0"); }))
        << t.last_screen();
    const std::u32string jobs =
        from_utf8("TALVEX: print jobs written to " + printer + ": job-0001.png job-0001.prn");
    EXPECT_TRUE(contains(t.capture(), jobs)) << t.last_screen();
}

// The screen shows only the error number; the title names the host reason while the fatal
// line waits, and the line left on leaving names the missing folder.
TEST_F(TerminalInTmux, FatalErrorNamesTheMissingFolder) {
    run_tool({bin_dir + "/tvxdb", "demo", dir_});
    support::write_file(dir_ + "/WBL.CNF", "\"NODIR\\\",\"C\",\"LAB\"\r\n");
    Tmux t;
    t.start(program_command("LIFEPLOT"), dir_, 200, 30);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"No. WEIBULL PLOTS"); }))
        << t.last_screen();
    type_lines(t, {"1", "hours", "0", "10", "3", "n"});
    t.keys({"F1"});
    type_lines(t, {"1"});  // one part: the library is read
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"SYSTEM ERROR #  76"); }))
        << t.last_screen();
    const std::string reason = "open " + dir_ + "/NODIR/LIBRARY.W: No such file or directory";
    EXPECT_EQ(t.query("#{pane_title}"), "TALVEX: " + reason);
    t.literal("x");
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"EXIT=1"); }))
        << t.last_screen();
    EXPECT_TRUE(contains(t.capture(), from_utf8("LIFEPLOT: error 76: " + reason)))
        << t.last_screen();
}

TEST_F(TerminalInTmux, DumbTerminalIsRefusedWithAClearMessage) {
    Tmux t;
    t.start(program_command("terminal_frame", "TERM=dumb"), dir_);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"EXIT=2"); }))
        << t.last_screen();
    std::string screen = t.last_screen();
    EXPECT_NE(screen.find("TERM is \"dumb\""), std::string::npos) << screen;
    EXPECT_NE(screen.find("TALVEX_DISPLAY=headless"), std::string::npos) << screen;
}

TEST(TerminalWithoutTerminal, IsRefusedWithAClearMessage) {
    std::string dir = support::make_temp_dir();
    auto result = support::run_program("terminal_frame", "", dir, {{"TALVEX_DISPLAY", "terminal"}});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("needs a terminal on standard input and output"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("TALVEX_DISPLAY=headless"), std::string::npos) << result.err;
    fs::remove_all(dir);
}

}  // namespace

// SHORTRUN's chart in the terminal: its text as text and the picture around it in braille (tmux
// shows no images), the window moved by Ctrl-Right, the key summary over the chart and the
// picture back after a key, and F2 back to the menus.
TEST_F(TerminalInTmux, ShortrunChartTextPictureMovesAndKeySummary) {
    run_tool({bin_dir + "/tvxdb", "demo", dir_});
    Tmux t;
    t.start(program_command("SHORTRUN"), dir_, 80, 25);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"PRODUCT SELECTION"); }))
        << t.last_screen();
    t.literal("1");
    t.keys({"Enter"});
    t.keys({"F4"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TYPE OF ANALYSIS"); }))
        << t.last_screen();
    t.literal("1");
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"Xdb for each Product"); }))
        << t.last_screen();
    t.literal("3");
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return text_at(x, 1, 10, 11) == U"DELTA CHART"; }))
        << t.last_screen();
    Rows rows = t.capture();
    EXPECT_EQ(text_at(rows, 1, 50, 28), U"Samples   1 to  50    of 100");
    EXPECT_EQ(text_at(rows, 2, 1, 8), U"PRODUCT:");
    EXPECT_EQ(text_at(rows, 2, 25, 5), U"AAAAA");
    EXPECT_EQ(text_at(rows, 6, 5, 14), U"   UCL =  0.18");
    EXPECT_EQ(text_at(rows, 22, 1, 16), U"BRG-HOUSING-4410");
    int braille = 0;
    for (int row = 7; row <= 19; ++row)
        for (char32_t c : text_at(rows, row, 24, 51)) braille += c >= 0x2801 && c <= 0x28FF;
    EXPECT_GT(braille, 50) << "the points and lines between the limit marks\n" << t.last_screen();

    t.keys({"C-Right"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) {
        return text_at(x, 1, 50, 28) == U"Samples  26 to  75    of 100";
    })) << t.last_screen();
    EXPECT_EQ(text_at(t.capture(), 3, 25, 26), std::u32string(25, U'2') + U"3");
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return text_at(x, 11, 45, 4) == U"MENU"; }))
        << t.last_screen();
    EXPECT_EQ(text_at(t.capture(), 18, 35, 20), U"< P >    Print Chart");
    EXPECT_NE(text_at(t.capture(), 12, 25, 50), std::u32string(50, U'-')) << "covered";
    t.literal("x");
    // The limit marks the summary covered are back, and nothing of it is left.
    ASSERT_TRUE(t.wait_for([](const Rows& x) {
        return text_at(x, 12, 25, 50) == std::u32string(50, U'-');
    })) << t.last_screen();
    EXPECT_FALSE(contains(t.capture(), U"Print Chart")) << t.last_screen();
    t.keys({"F2"});
    EXPECT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"Xdb for each Product"); }))
        << t.last_screen();
}

namespace {

// Where the PC's screen goes in a pane when enlarged by the whole-number fit: the scale and the
// terminal row and column of its first cell.
struct Fit {
    int scale, top, left;
};
Fit fit_in(int columns, int rows) {
    int k = std::min(columns / 80, rows / 25);
    return {k, (rows - 25 * k) / 2 + 1, (columns - 80 * k) / 2 + 1};
}
// The terminal row and column where the text of PC row `row`, column `col` starts: the scaled
// cell (the middle row of the scaled text row).
int text_row(Fit f, int row) {
    return f.top + (row - 1) * f.scale + (f.scale - 1) / 2;
}
int text_col(Fit f, int col) {
    return f.left + (col - 1) * f.scale;
}
// Text as the enlarged screen shows it: each character at its scaled cell, blanks between.
std::u32string spaced(std::u32string_view text, Fit f) {
    std::u32string out;
    for (char32_t c : text) {
        if (!out.empty()) out.append(static_cast<std::size_t>(f.scale - 1), U' ');
        out += c;
    }
    return out;
}

// A text written by one print as the enlarged screen shows it: each word from the scaled cell
// of its first character on, its letters together, blanks between.
std::u32string enlarged(std::u32string_view text, Fit f) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U' ') continue;
        std::size_t start = i * static_cast<std::size_t>(f.scale);
        out.resize(std::max(out.size(), start), U' ');
        for (; i < text.size() && text[i] != U' '; ++i) out += text[i];
    }
    return out;
}

// The cell of the pane at terminal row `row`, column `col` (from 1); a blank without colours
// outside the pane.
ScreenModel::Cell cell_at(const ScreenModel& pane, int row, int col) {
    if (row < 1 || row > pane.rows() || col < 1 || col > pane.columns()) return {};
    return pane.cell(row, col);
}

// Whether the braille dot (x, y) of the enlarged picture is on in the pane (dots count from the
// picture's top-left, 2 x 4 to a cell).
bool dot_on(const Rows& pane, Fit f, int x, int y) {
    std::u32string c = text_at(pane, f.top + y / 4, f.left + x / 2, 1);
    if (c.empty() || c[0] < 0x2800 || c[0] > 0x28FF) return false;
    constexpr int bits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
    return (static_cast<int>(c[0] - 0x2800) & bits[x % 2][y % 4]) != 0;
}

// The lit pixels of a chart that are not grid: outside text cells, on no pixel row or column
// that is lit over a quarter of its length (the sheet's dotted grid rows, its frame and decade
// lines).
std::vector<std::pair<int, int>> figure_pixels(const support::Image& png,
                                               const std::string& screen) {
    std::vector<int> row_count(static_cast<std::size_t>(png.height)),
        column_count(static_cast<std::size_t>(png.width));
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            if (png.lit(x, y)) {
                ++row_count[static_cast<std::size_t>(y)];
                ++column_count[static_cast<std::size_t>(x)];
            }
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < png.height; ++y) {
        if (row_count[static_cast<std::size_t>(y)] * 4 > png.width) continue;
        for (int x = 0; x < png.width; ++x) {
            if (!png.lit(x, y) || column_count[static_cast<std::size_t>(x)] * 4 > png.height)
                continue;
            if (support::cells(screen, y / 8 + 1, x / 8 + 1, 1) != U" ") continue;  // text
            out.emplace_back(x, y);
        }
    }
    return out;
}

}  // namespace

// The Weibull sheet of the demo in panes of three sizes without images (tmux shows none): the
// PC's screen enlarged by the whole-number fit and centred, the sheet's decade labels as text at
// their scaled cells and the frame's corners in braille there; every marker and fitted-line
// pixel of the headless PNG has its dot, and no cell is solid where its pixels are not (at
// 80 x 25 the sheet's dotted grid rows fall on neighbouring dots). The image hint is on the row
// below the chart, or in the title when the chart takes every row. Shrinking below 80 x 25 asks for
// room.
TEST_F(TerminalInTmux, WeibullSheetAtTheWholeNumberFitOfThePane) {
    run_tool({bin_dir + "/tvxdb", "demo", dir_});
    const std::string headless_dir = support::make_temp_dir();
    run_tool({bin_dir + "/tvxdb", "demo", headless_dir});
    auto headless = support::run_program(
        "LIFEPLOT",
        "1<Enter>hours<Enter>0<Enter>10<Enter>3<Enter>n<Enter><F1>1<Enter>1<Enter>1<Enter>1<Enter>",
        headless_dir);
    std::string sheet;
    for (const std::string& screen : support::screens_of(headless.transcript))
        if (!support::image_of(screen).empty()) sheet = screen;
    ASSERT_FALSE(sheet.empty()) << headless.transcript;
    const support::Image png = support::read_png(headless_dir + "/" + support::image_of(sheet));
    fs::remove_all(headless_dir);
    ASSERT_EQ(png.width, 640);
    const std::vector<std::pair<int, int>> figure = figure_pixels(png, sheet);
    ASSERT_GT(figure.size(), 200u) << "markers and the fitted line";
    std::vector<bool> is_figure(static_cast<std::size_t>(png.width * png.height));
    for (auto [x, y] : figure) is_figure[static_cast<std::size_t>(y * png.width + x)] = true;
    auto figure_at = [&](int x, int y) {
        return is_figure[static_cast<std::size_t>(y * png.width + x)];
    };
    auto grid_column = [&](int x) {
        int lit = 0;
        for (int y = 0; y < png.height; ++y) lit += png.lit(x, y);
        return lit * 4 > png.height;
    };

    // The frame around the plot area: its outer pixel rows and columns.
    const int frame_top = 28, frame_bottom = 180, frame_left = 36, frame_right = 612;
    ASSERT_TRUE(png.lit(frame_left, frame_top) && png.lit(frame_right, frame_bottom));

    struct Size {
        int columns, rows;
        bool hint_in_title;
    };
    Tmux t;
    bool started = false;
    for (const Size& size : {Size{80, 25, true}, Size{120, 40, false}, Size{160, 50, true}}) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        if (!started) {
            t.start(program_command("LIFEPLOT"), dir_, size.columns, size.rows);
            ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"No. WEIBULL PLOTS"); }))
                << t.last_screen();
            type_lines(t, {"1", "hours", "0", "10", "3", "n"});
            t.keys({"F1"});
            type_lines(t, {"1", "1", "1", "1"});
            started = true;
        } else {
            t.tmux({"resize-window", "-x", std::to_string(size.columns), "-y",
                    std::to_string(size.rows)});
        }
        const Fit f = fit_in(size.columns, size.rows);
        ASSERT_TRUE(t.wait_for(
            [&](const Rows& x) {
                return text_at(x, text_row(f, 3), text_col(f, 10),
                               enlarged(U"EXIT F2", f).size()) == enlarged(U"EXIT F2", f);
            },
            15000ms, true))
            << t.last_screen();
        Rows pane = t.capture_pane();
        for (auto [row, col, label] : {std::tuple{4, 1, U"99.9"},
                                       {6, 1, U"90"},
                                       {13, 1, U"10"},
                                       {18, 1, U"1"},
                                       {23, 1, U".1"},
                                       {24, 5, U"10"},
                                       {24, 28, U"100"},
                                       {24, 52, U"1000"},
                                       {24, 75, U"10000"}}) {
            std::u32string want = enlarged(label, f);
            EXPECT_EQ(text_at(pane, text_row(f, row), text_col(f, col), want.size()), want)
                << row << "," << col << "\n"
                << text_of(pane);
        }
        // Dots per pixel: 2 x 4 a cell over 8 x 8 pixels a PC cell.
        auto dot_x = [&](int x) { return x * 2 * f.scale / 8; };
        auto dot_y = [&](int y) { return y * 4 * f.scale / 8; };
        for (auto [x, y] : {std::pair{frame_left, frame_top},
                            {frame_right, frame_top},
                            {frame_left, frame_bottom},
                            {frame_right, frame_bottom}})
            EXPECT_TRUE(dot_on(pane, f, dot_x(x), dot_y(y))) << "corner " << x << "," << y;

        const std::u32string hint = U"A terminal with kitty or sixel graphics shows this chart";
        EXPECT_EQ(t.query("#{pane_title}").find("A terminal with kitty or sixel graphics") !=
                      std::string::npos,
                  size.hint_in_title)
            << t.query("#{pane_title}");
        if (!size.hint_in_title) {
            EXPECT_EQ(text_at(pane, f.top + 25 * f.scale, f.left, hint.size()), hint)
                << text_of(pane);
        }
        // Every marker and fitted-line pixel is a dot, or lies in a cell mostly lit, which shows
        // the lit colour as its background; and every such cell has a colour of its own, apart
        // from the grid's cells (the colour a cell shows: its background where that is not the
        // sheet's black, else its dots').
        const ScreenModel colours = t.capture_cells();
        auto cell_of = [&](int x, int y) {
            return cell_at(colours, f.top + dot_y(y) / 4, f.left + dot_x(x) / 2);
        };
        auto black = [](int colour) { return colour <= 0 || colour == 16; };
        auto shown = [&](const ScreenModel::Cell& c) { return black(c.bg) ? c.fg : c.bg; };
        auto grid_row = [&](int y) {
            int lit = 0;
            for (int x = 0; x < png.width; ++x) lit += png.lit(x, y);
            return lit * 4 > png.width;
        };
        std::set<int> grid_colours;
        const int cell_w = 8 / f.scale, cell_h = 8 / f.scale;
        for (int row = 1; row <= 25 * f.scale; ++row) {
            for (int col = 1; col <= 80 * f.scale; ++col) {
                ScreenModel::Cell c = cell_at(colours, f.top + row - 1, f.left + col - 1);
                if (c.ch <= 0x2800 || c.ch > 0x28FF) continue;
                bool grid_only = true;
                for (int y = (row - 1) * cell_h; y < row * cell_h; ++y)
                    for (int x = (col - 1) * cell_w; x < col * cell_w; ++x)
                        grid_only = grid_only && (!png.lit(x, y) || grid_row(y) || grid_column(x));
                if (grid_only) grid_colours.insert(shown(c));
            }
        }
        EXPECT_FALSE(grid_colours.empty());
        int missing = 0, alike = 0;
        for (auto [x, y] : figure) {
            missing += !dot_on(pane, f, dot_x(x), dot_y(y)) && black(cell_of(x, y).bg);
            alike += grid_colours.count(shown(cell_of(x, y))) > 0;
        }
        EXPECT_EQ(missing, 0) << "of " << figure.size() << " figure pixels\n" << text_of(pane);
        EXPECT_EQ(alike, 0) << "of " << figure.size() << " figure pixels in the grid's colours "
                            << testing::PrintToString(grid_colours);
        // Grid rows closer than a dot stay apart: no two dots on above each other where only
        // horizontal grid lines are (no figure pixel, no vertical line under them); dots stand
        // for lit pixels in cells on the sheet's black (in a cell mostly lit, for dark ones).
        const int dot_w = 4 / f.scale, dot_h = 2 / f.scale;
        auto only_rows = [&](int dx, int dy) {
            for (int x = dx * dot_w; x < (dx + 1) * dot_w; ++x)
                for (int y = dy * dot_h; y < (dy + 1) * dot_h; ++y)
                    if (png.lit(x, y) && (figure_at(x, y) || grid_column(x))) return false;
            return true;
        };
        int bands = 0;
        for (int dy = 0; dy + 1 < 100 * f.scale; ++dy)
            for (int dx = 0; dx < 160 * f.scale; ++dx)
                bands += dot_on(pane, f, dx, dy) && dot_on(pane, f, dx, dy + 1) &&
                         black(cell_at(colours, f.top + dy / 4, f.left + dx / 2).bg) &&
                         black(cell_at(colours, f.top + (dy + 1) / 4, f.left + dx / 2).bg) &&
                         only_rows(dx, dy) && only_rows(dx, dy + 1);
        EXPECT_EQ(bands, 0) << text_of(pane);
        // A solid cell stands for a marker or line, or for pixels at least half lit; never for
        // grid lines alone.
        auto figure_in = [&](int row, int col) {
            for (int y = (row - 1) * cell_h; y < row * cell_h; ++y)
                for (int x = (col - 1) * cell_w; x < col * cell_w; ++x)
                    if (figure_at(x, y)) return true;
            return false;
        };
        for (int row = 1; row <= 25 * f.scale; ++row) {
            for (int col = 1; col <= 80 * f.scale; ++col) {
                if (text_at(pane, f.top + row - 1, f.left + col - 1, 1) != U"⣿") continue;
                int lit = 0;
                for (int y = (row - 1) * cell_h; y < row * cell_h; ++y)
                    for (int x = (col - 1) * cell_w; x < col * cell_w; ++x) lit += png.lit(x, y);
                EXPECT_TRUE(lit * 2 >= cell_w * cell_h || figure_in(row, col))
                    << "solid cell at " << row << "," << col;
            }
        }
    }
    t.tmux({"resize-window", "-x", "70", "-y", "20"});
    EXPECT_TRUE(t.wait_for([](const Rows& x) {
        return contains(x, U"Please enlarge the terminal");
    })) << t.last_screen();
    EXPECT_EQ(t.query("#{pane_title}"), "TALVEX") << "no chart, no hint";
}

// SHORTRUN's chart enlarged at 160 x 50: its title's words keep their letters together, the
// letters it places one by one over its points stay over their columns of the picture, and its
// dashed limit lines run the chart's whole width.
TEST_F(TerminalInTmux, ShortrunChartTextKeepsItsColumnsWhenEnlarged) {
    run_tool({bin_dir + "/tvxdb", "demo", dir_});
    Tmux t;
    t.start(program_command("SHORTRUN"), dir_, 160, 50);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"PRODUCT SELECTION"); }))
        << t.last_screen();
    type_lines(t, {"1"});
    t.keys({"F4"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"TYPE OF ANALYSIS"); }))
        << t.last_screen();
    type_lines(t, {"1"});
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"Xdb for each Product"); }))
        << t.last_screen();
    type_lines(t, {"3"});
    const Fit f = fit_in(160, 50);
    const std::u32string title = enlarged(U"DELTA CHART", f);
    ASSERT_TRUE(t.wait_for(
        [&](const Rows& x) {
            return text_at(x, text_row(f, 1), text_col(f, 10), title.size()) == title;
        },
        15000ms, true))
        << t.last_screen();
    Rows pane = t.capture_pane();
    EXPECT_EQ(text_at(pane, text_row(f, 2), text_col(f, 25), 99),
              spaced(std::u32string(50, U'A'), f))
        << text_of(pane);
    EXPECT_EQ(text_at(pane, text_row(f, 12), text_col(f, 25), 99), std::u32string(99, U'-'))
        << text_of(pane);
    t.keys({"F2"});
    EXPECT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"Xdb for each Product"); }))
        << t.last_screen();
}

namespace {

// The words of an 80 x 25 row (runs of characters other than blanks and braille) and the
// column of each.
std::vector<std::pair<int, std::u32string>> words_of(const std::u32string& row) {
    std::vector<std::pair<int, std::u32string>> words;
    auto is_letter = [](char32_t c) { return c != U' ' && (c < 0x2800 || c > 0x28FF); };
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (!is_letter(row[i])) continue;
        std::size_t start = i;
        while (i < row.size() && is_letter(row[i])) ++i;
        words.emplace_back(static_cast<int>(start) + 1, row.substr(start, i - start));
    }
    return words;
}

// The zone view's chart (PC rows 4-21, columns 20-76) in a pane at fit `f`: its cells show the
// green, brown and red bands as their background colours, the chart's data line and limit
// lines as dots, and almost no cell is all dots.
void expect_zone_chart(const ScreenModel& pane, Fit f) {
    int cells = 0, full = 0, dotted = 0;
    std::map<int, int> backgrounds;
    for (int row = text_row(f, 4) - (f.scale - 1) / 2; row < f.top + 21 * f.scale; ++row) {
        for (int col = text_col(f, 20); col < f.left + 76 * f.scale; ++col) {
            ScreenModel::Cell c = cell_at(pane, row, col);
            ++cells;
            full += c.ch == U'⣿';
            dotted += c.ch > 0x2800 && c.ch <= 0x28FF;
            ++backgrounds[c.bg];
        }
    }
    EXPECT_LE(full * 100, 3 * cells) << full << " of " << cells;
    EXPECT_GT(dotted, 30) << "the data line";
    EXPECT_LT(dotted * 2, cells) << "dots only where colours meet";
    for (int band : {34, 130, 124})
        EXPECT_GT(backgrounds[band] * 100, 15 * cells) << "band " << band;
}

}  // namespace

// The multi-characteristic chart from the quality manager on the demo data: the four-chart
// view at 80 x 25 and enlarged at 160 x 50, where every word of "NO REPORT" and of the key line
// starts at its scaled cell with its letters together; then the zone view's four-colour screen
// at both sizes, its green, brown and red bands shown as background colours (on 256 colours:
// 34, 130 and 124) under the data line's dots.
TEST_F(TerminalInTmux, MultiChartViewsAndTheZoneViewInColour) {
    run_tool({bin_dir + "/tvxdb", "demo", dir_});
    Tmux t;
    t.start(program_command("KX-MAN", "TERM=tmux-256color"), dir_, 80, 25);
    ASSERT_TRUE(t.wait_for([](const Rows& x) { return contains(x, U"(MULTCHRT)"); }))
        << t.last_screen();
    t.literal("4");
    ASSERT_TRUE(t.wait_for([](const Rows& x) {
        return text_at(x, 17, 3, 15) == U"CHAR: THICKNESS" &&
               text_at(x, 17, 22, 11) == U"CHAR: WIDTH";
    })) << t.last_screen();
    const Rows small = t.capture();
    EXPECT_EQ(text_at(small, 5, 44, 13), U"  NO REPORT  ");
    EXPECT_EQ(text_at(small, 19, 3, 13), U"POINT OUTSIDE");
    EXPECT_EQ(text_at(small, 23, 3, 8), U"<1>  Nex");

    const Fit f = fit_in(160, 50);
    t.tmux({"resize-window", "-x", "160", "-y", "50"});
    ASSERT_TRUE(t.wait_for(
        [&](const Rows& x) { return text_at(x, text_row(f, 17), text_col(f, 3), 5) == U"CHAR:"; },
        15000ms, true))
        << t.last_screen();
    Rows pane = t.capture_pane();
    for (int row : {5, 8, 23, 24}) {
        const auto words = words_of(small[static_cast<std::size_t>(row - 1)]);
        EXPECT_GE(words.size(), 2u) << row;
        for (const auto& [col, word] : words)
            EXPECT_EQ(text_at(pane, text_row(f, row), text_col(f, col), word.size()), word)
                << row << "," << col << "\n"
                << text_of(pane);
    }
    t.tmux({"resize-window", "-x", "80", "-y", "25"});

    t.literal("4");
    t.literal("1");
    // The 40-column text grid takes two terminal columns a character; a word keeps its letters
    // together.
    ASSERT_TRUE(t.wait_for([](const Rows& x) {
        return text_at(x, 1, 1, 9) == U"THICKNESS" && text_at(x, 25, 3, 16) == U"<5>     Multi   ";
    })) << t.last_screen();
    expect_zone_chart(t.capture_cells(), fit_in(80, 25));
    t.tmux({"resize-window", "-x", "160", "-y", "50"});
    ASSERT_TRUE(t.wait_for(
        [&](const Rows& x) {
            return text_at(x, text_row(f, 1), text_col(f, 1), 9) == U"THICKNESS" &&
                   text_at(x, text_row(f, 25), text_col(f, 3), 3) == U"<5>";
        },
        15000ms, true))
        << t.last_screen();
    expect_zone_chart(t.capture_cells(), f);
    t.literal("6");
    EXPECT_TRUE(t.wait_for([](const Rows& x) {
        return contains(x, U"CTL-MAN  -  DATABASE MANAGER");
    })) << t.last_screen();
}
