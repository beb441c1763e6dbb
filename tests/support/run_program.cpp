/*
 * Starts a program in a child process with its input and output redirected to files, waits for it
 * under a time limit, and gathers exit status, transcript and standard error. run_program does
 * this in one call from a finished key file, while RunningProgram keeps a named pipe open so keys
 * can be sent in between. Both share the same default environment, exec and wait steps. Text
 * comparison with stored goldens and the temporary folders, which a process-wide list clears at
 * exit, are here too.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace support {
namespace fs = std::filesystem;

// A file that cannot be opened reads as "", so a caller may poll a path the child has not created
// yet.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

namespace {

// Every temporary folder a test process made is removed when the process ends, also where a
// test left early through a failed assertion. A forked child that ends leaves them alone.
class TempDirs {
  public:
    ~TempDirs() {
        if (::getpid() != owner_) return;
        std::error_code ec;
        for (const std::string& dir : dirs_) fs::remove_all(dir, ec);
    }
    void add(std::string dir) { dirs_.push_back(std::move(dir)); }

  private:
    // Taken when the list is first used, so the process that makes the first temporary folder or
    // file is the one that removes them all.
    pid_t owner_ = ::getpid();
    std::vector<std::string> dirs_;
};

TempDirs& temp_dirs() {
    static TempDirs dirs;
    return dirs;
}

}  // namespace

std::string make_temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "talvex-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    temp_dirs().add(buf.data());
    return buf.data();
}

std::string handoff_file(const std::string& text) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path =
        std::string(runtime != nullptr && *runtime ? runtime : "/tmp") + "/talvex-handoff-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    temp_dirs().add(path);  // gone at the end, also when the program refused it
    write_file(path, text);
    return path;
}

namespace {

Env default_env(const std::string& cwd) {
    return {{"TALVEX_DISPLAY", "headless"},
            {"TALVEX_SCREEN", cwd + "/screen.txt"},
            {"TALVEX_PATH", TALVEX_BIN_DIR},
            {"TALVEX_PRINTER", cwd + "/printer"},
            {"TALVEX_CLOCK", "01-02-2026 10:20:30"}};
}

// Entries are applied in order and the last one for a name wins, so a test's entries must come
// after the defaults. For example, an appended {"TALVEX_SCREEN", ""} removes the variable that the
// default entry has just set.
void apply_env(const Env& env) {
    for (const auto& [name, value] : env) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
}

// Child side: stdin from the key file, stderr to the error file, then exec.
[[noreturn]] void exec_child(const std::string& exe, const std::string& cwd,
                             const std::string& keys_path, const std::string& err_path,
                             const std::string& out_path, const Env& env) {
    // The child leaves only through exec or _exit, so the test process's exit handlers never run
    // in it. Status 126 means the set-up failed, 127 that the program could not be executed.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // When this path is a named pipe, the open blocks until the parent opens its writing end.
    int in = open(keys_path.c_str(), O_RDONLY);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(err, 2);
    dup2(out, 1);
    // Values inherited from the test's own environment are dropped first, so these three are set
    // only when env names them.
    unsetenv("TALVEX_HANDOFF");
    unsetenv("TALVEX_FAULTS");
    unsetenv("TALVEX_LOCKS");
    apply_env(env);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

// Polls every 2 ms instead of blocking, so the limit can be enforced. A program past the limit is
// killed and then reaped, which gives 128 + 9 = 137.
int wait_with_timeout(pid_t pid, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

RunResult run_program(const std::string& program, const std::string& keys, const std::string& cwd,
                      const Env& env) {
    Env all = default_env(cwd);
    for (const auto& e : env) all.push_back(e);
    std::string screen = cwd + "/screen.txt";
    // No break here: the last entry wins, as in apply_env, so the parent reads the same file the
    // child was told to write.
    for (const auto& [name, value] : all)
        if (name == "TALVEX_SCREEN") screen = value;

    std::string scratch = make_temp_dir();
    std::string keys_path = scratch + "/keys";
    std::string err_path = scratch + "/stderr";
    std::string out_path = scratch + "/stdout";
    write_file(keys_path, keys);
    // Without this, a program that fails before its first screen would appear to have written the
    // transcript of an earlier run.
    if (!screen.empty()) write_file(screen, "");

    std::string exe = std::string(TALVEX_BIN_DIR) + "/" + program;
    pid_t pid = fork();
    if (pid == 0) exec_child(exe, cwd, keys_path, err_path, out_path, all);
    RunResult result;
    result.status = wait_with_timeout(pid, std::chrono::seconds(20));
    // An empty screen path means the variable was removed, so the transcript is taken from
    // standard output. Both outputs must be read before the scratch folder is deleted.
    result.transcript = read_file(screen.empty() ? out_path : screen);
    result.err = read_file(err_path);
    fs::remove_all(scratch);
    return result;
}

void expect_golden(const std::string& golden_path, const std::string& actual) {
    fs::path path = golden_path;
    if (path.is_relative()) path = fs::path(TALVEX_SOURCE_DIR) / "tests" / path;
    fs::path actual_path = path;
    // Appends to the file name without a separator: "menu.txt" becomes "menu.txt.actual".
    actual_path += ".actual";
    const char* rebase = std::getenv("TALVEX_REBASELINE");
    if (rebase != nullptr && std::string(rebase) == "1") {
        write_file(path.string(), actual);
        fs::remove(actual_path);
        return;
    }
    if (!fs::exists(path)) {
        write_file(actual_path.string(), actual);
        // ADD_FAILURE does not end the test, so later goldens in the same test are still compared.
        ADD_FAILURE() << "no golden " << path << "; the actual output is in " << actual_path
                      << "; check it by hand, then run the test with TALVEX_REBASELINE=1";
        return;
    }
    std::string expected = read_file(path.string());
    if (expected != actual) {
        write_file(actual_path.string(), actual);
        ADD_FAILURE() << "output differs from " << path << "; actual output written to "
                      << actual_path << " (diff them; TALVEX_REBASELINE=1 accepts it)";
    } else {
        // A match clears the file left by an earlier failure; removing one that is not there is no
        // error.
        fs::remove(actual_path);
    }
}

}  // namespace support

namespace support {

RunningProgram::RunningProgram(const std::string& program, const std::string& cwd, const Env& env) {
    Env all = default_env(cwd);
    for (const auto& e : env) all.push_back(e);
    screen_ = cwd + "/screen.txt";
    for (const auto& [name, value] : all)
        if (name == "TALVEX_SCREEN") screen_ = value;
    scratch_ = make_temp_dir();
    const std::string keys_path = scratch_ + "/keys";
    err_path_ = scratch_ + "/stderr";
    out_path_ = scratch_ + "/stdout";
    // The pipe must exist before the fork, because the child opens it as its standard input.
    if (::mkfifo(keys_path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    if (!screen_.empty()) write_file(screen_, "");
    const std::string exe = std::string(TALVEX_BIN_DIR) + "/" + program;
    pid_ = fork();
    if (pid_ == 0) exec_child(exe, cwd, keys_path, err_path_, out_path_, all);
    keys_ = ::open(keys_path.c_str(), O_WRONLY);  // waits for the program to open its end
}

RunningProgram::~RunningProgram() {
    if (keys_ >= 0) ::close(keys_);
    // Only a program that finish() has not waited for is killed here; finish() sets pid_ to -1
    // because a reaped process number may be reused.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(scratch_);
}

void RunningProgram::type(const std::string& keys) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that ended is an error here, not the test's end
    // A partial write counts as failure too. After finish() keys_ is -1 and the call does nothing.
    if (keys_ >= 0 && ::write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("the program no longer reads keys");
}

namespace {

// Rereads the whole file every 5 ms, so text written before the call also matches. A limit of 0
// returns false without reading.
bool wait_for_text(const std::string& path, const std::string& text, int limit_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (read_file(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

bool RunningProgram::wait_for_err(const std::string& text, int limit_ms) const {
    return wait_for_text(err_path_, text, limit_ms);
}

bool RunningProgram::wait_for_screen(const std::string& text, int limit_ms) const {
    return wait_for_text(screen_.empty() ? out_path_ : screen_, text, limit_ms);
}

RunResult RunningProgram::finish() {
    ::close(keys_);
    // With the pipe closed the program meets the end of its input; -1 keeps the destructor from
    // closing the descriptor again.
    keys_ = -1;
    RunResult result;
    result.status = wait_with_timeout(pid_, std::chrono::seconds(20));
    pid_ = -1;
    // The scratch files stay until the destructor runs, so both outputs can still be read here.
    result.transcript = read_file(screen_.empty() ? out_path_ : screen_);
    result.err = read_file(err_path_);
    return result;
}

}  // namespace support
