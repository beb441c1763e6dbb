// The program's side of the window: each present sends the screen as a frame when it changed;
// keys come back on the same socket. The socket is inherited from the program before (named by
// TALVEX_WINDOW_FD), or made here with a new window process when this program is the first.
#include "pc/window_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <vector>

#include "pc/error.h"
#include "pc/keyboard.h"
#include "pc/programs.h"
#include "pc/screen.h"
#include "pc/settings.h"
#include "protocol.h"

namespace pc {
namespace {

constexpr const char* fd_variable = "TALVEX_WINDOW_FD";
constexpr int key_wait_ms = 10;
constexpr std::uint32_t max_message = 4096;  // the window sends keys and its end, nothing longer
constexpr const char* window_executable = "talvex-window";

// The inherited socket, or -1 when there is none (or the setting names no socket).
int inherited_socket() {
    const char* value = std::getenv(fd_variable);
    if (value == nullptr) return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    struct stat st {};
    if (end == value || *end != '\0' || fd < 3 || fd > 65535 ||
        ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
        return -1;
    return static_cast<int>(fd);
}

// The window program: beside the running program first, then along TALVEX_PATH.
std::string window_program(const Settings& settings) {
    std::vector<std::string> dirs{program_dir()};
    dirs.insert(dirs.end(), settings.path.begin(), settings.path.end());
    std::string found = find_program(dirs, window_executable);
    if (found.empty())
        throw std::invalid_argument(std::string("TALVEX_DISPLAY=window: the window program ") +
                                    window_executable +
                                    " is not beside the program or on TALVEX_PATH");
    return found;
}

// Starts the window program (detached: its parent ends at once, so no program has to wait for
// it) and returns the programs' end of its socket, kept open across exec.
int start_window(const Settings& settings) {
    const std::string program = window_program(settings);
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        throw std::invalid_argument("TALVEX_DISPLAY=window: cannot make the window's socket");
    const pid_t child = ::fork();
    if (child < 0) throw std::invalid_argument("TALVEX_DISPLAY=window: cannot start the window");
    if (child == 0) {
        if (::fork() == 0) {
            ::setsid();
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) ::dup2(null, 0);
            ::fcntl(sv[1], F_SETFD, 0);
            const std::string fd = std::to_string(sv[1]);
            ::execl(program.c_str(), window_executable, fd.c_str(), static_cast<char*>(nullptr));
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(sv[1]);
    ::fcntl(sv[0], F_SETFD, 0);
    ::setenv(fd_variable, std::to_string(sv[0]).c_str(), 1);
    return sv[0];
}

// "TALVEX - PROGRAM   Caps Lock on   Num Lock off", then what the host report tells (the last
// print job, or the reason of a failure while its error line waits).
std::string title_of(const std::string& program, LockState locks, const std::string& report) {
    std::string title = "TALVEX - " + program + "   Caps Lock " + (locks.caps() ? "on" : "off") +
                        "   Num Lock " + ((locks.flags & 0x20) != 0 ? "on" : "off");
    if (!report.empty() && report != "TALVEX") title += "   " + report;
    return title;
}

class WindowBackend final : public Backend {
  public:
    WindowBackend(int fd, std::string program) : fd_(fd), program_(std::move(program)) {
        send(window::encode('H', title_of(program_, locks_, report_)));
    }

    void present(const Screen& screen) override {
        if (shown_ && screen.generation() == generation_) return;
        window::Frame frame = window::render_frame(screen);
        generation_ = screen.generation();
        shown_ = true;
        if (frame == last_) return;
        send(window::encode_frame(frame));
        last_ = std::move(frame);
    }

    std::string poll_key() override {
        if (keys_.empty()) receive(key_wait_ms);
        if (keys_.empty()) return {};
        std::string key = std::move(keys_.front());
        keys_.pop_front();
        return key;
    }

    void dump(const Screen&) override {}
    void note(std::string_view) override {}

    void show_locks(LockState locks) override {
        if (locks.flags == locks_.flags) return;
        locks_ = locks;
        send(window::encode('T', title_of(program_, locks_, report_)));
    }

    void set_title(std::string_view text) override {
        if (text == report_) return;
        report_ = std::string(text);
        send(window::encode('T', title_of(program_, locks_, report_)));
    }

  private:
    int fd_;
    std::string program_;
    LockState locks_{};
    std::string report_;
    bool shown_ = false;
    std::uint64_t generation_ = 0;
    window::Frame last_;
    std::deque<std::string> keys_;

    void send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw ProgramExit{0};  // the window is gone: the user closed it
            done += static_cast<std::size_t>(n);
        }
    }

    // Waits up to `ms` for the window to say something, then takes one message off the socket,
    // and no byte more: keys typed ahead of a hand-over stay there for the next program, as they
    // stayed in the PC's keyboard buffer.
    void receive(int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return;
        char head[5];
        const ssize_t n = ::recv(fd_, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0) throw ProgramExit{0};
        if (n < static_cast<ssize_t>(sizeof head)) return;  // the rest is on its way
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(head[1 + i])) << (8 * i);
        if (length > max_message) throw ProgramExit{0};  // not the window speaking
        std::string message(sizeof head + length, '\0');
        if (::recv(fd_, message.data(), message.size(), MSG_PEEK | MSG_DONTWAIT) !=
            static_cast<ssize_t>(message.size()))
            return;
        if (::recv(fd_, message.data(), message.size(), MSG_DONTWAIT) !=
            static_cast<ssize_t>(message.size()))
            throw ProgramExit{0};
        if (head[0] == 'K' && length >= 1 && length <= 2)
            keys_.push_back(message.substr(sizeof head));
        else if (head[0] == 'Q')
            throw ProgramExit{0};
    }
};

}  // namespace

std::unique_ptr<Backend> make_window_backend(const Settings& settings, std::string program) {
    int fd = inherited_socket();
    if (fd < 0) fd = start_window(settings);
    return std::make_unique<WindowBackend>(fd, std::move(program));
}

}  // namespace pc
