#include "tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "pc/interrupt.h"

namespace pc::term::tty {
namespace {

// Signal handlers can reach only static storage, hence these.
struct Saved {
    termios settings{};
    int in_fd = -1;
    int out_fd = -1;
    volatile std::sig_atomic_t active = 0;  // the screen is ours and must be given back
    volatile std::sig_atomic_t raw = 0;     // raw mode is on
    std::array<char, 256> leave{};
    std::size_t leave_len = 0;
    bool handlers_installed = false;
    int real_errors = -1;  // the terminal as standard error, while messages are held
    int held_errors = -1;  // where messages wait until the screen is given back
};
Saved saved;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;

constexpr std::array fatal_signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                      SIGBUS, SIGFPE,  SIGILL, SIGABRT};

void write_raw(int fd, const char* bytes, std::size_t len) {
    while (len > 0) {
        ssize_t n = ::write(fd, bytes, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        len -= static_cast<std::size_t>(n);
    }
}

// Messages written to standard error while the screen is ours would land on the alternate
// screen and vanish with it; they wait in memory and are shown once the screen is given back.
void hold_errors() {
    if (saved.held_errors < 0) {
        if (!isatty(STDERR_FILENO)) return;
        saved.real_errors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        saved.held_errors = memfd_create("held-errors", MFD_CLOEXEC);
        if (saved.real_errors < 0 || saved.held_errors < 0) return;
    }
    dup2(saved.held_errors, STDERR_FILENO);
}

// Async-signal-safe: dup2, lseek, read, write, ftruncate.
void release_errors() {
    if (saved.held_errors < 0 || saved.real_errors < 0) return;
    dup2(saved.real_errors, STDERR_FILENO);
    lseek(saved.held_errors, 0, SEEK_SET);
    char buf[512];
    for (ssize_t n; (n = ::read(saved.held_errors, buf, sizeof buf)) > 0;)
        write_raw(STDERR_FILENO, buf, static_cast<std::size_t>(n));
    if (ftruncate(saved.held_errors, 0) != 0) return;
    lseek(saved.held_errors, 0, SEEK_SET);
}

// Async-signal-safe: write(2), tcsetattr(3) and the above only.
void restore_now() {
    if (saved.active) {
        saved.active = 0;
        write_raw(saved.out_fd, saved.leave.data(), saved.leave_len);
    }
    if (saved.raw) {
        saved.raw = 0;
        tcsetattr(saved.in_fd, TCSADRAIN, &saved.settings);
    }
    release_errors();
}

void on_fatal_signal(int sig) {
    int kept = errno;
    restore_now();
    pc::interrupt::write_line(STDERR_FILENO, sig);  // once the screen is the shell's again
    std::signal(sig, SIG_DFL);
    errno = kept;
    std::raise(sig);
}

void on_resize(int) {
    resized = 1;
}

// Stopped from outside (kill -TSTP): the terminal goes back to the shell while the program
// sleeps; SIGCONT (also after a SIGSTOP) tells the program to take it over again.
void on_stop(int) {
    int kept = errno;
    restore_now();
    std::raise(SIGSTOP);
    errno = kept;
}

void on_continue(int) {
    continued = 1;
}

void install_handlers() {
    if (saved.handlers_installed) return;
    saved.handlers_installed = true;
    struct sigaction act {};
    sigemptyset(&act.sa_mask);
    act.sa_handler = on_fatal_signal;
    for (int sig : fatal_signals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // nohup and friends: keep ignoring
        sigaction(sig, &act, nullptr);
    }
    act.sa_handler = on_resize;
    act.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &act, nullptr);
    act.sa_handler = on_continue;
    sigaction(SIGCONT, &act, nullptr);
    act.sa_handler = on_stop;
    sigaction(SIGTSTP, &act, nullptr);
    std::atexit(restore_now);
}

void set_raw() {
    termios t = saved.settings;
    t.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    t.c_lflag |= ISIG;  // Ctrl-C ends the program (and the handler restores the terminal)
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    // Ctrl-Z stops the program as usual (the terminal goes back meanwhile); Ctrl-\ arrives as
    // a key rather than ending the program with a core dump.
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    if (tcsetattr(saved.in_fd, TCSADRAIN, &t) == 0) saved.raw = 1;
}

}  // namespace

void take_over(int in_fd, int out_fd) {
    saved.in_fd = in_fd;
    saved.out_fd = out_fd;
    tcgetattr(in_fd, &saved.settings);
    set_leave_extra({});
    install_handlers();
    set_raw();
    hold_errors();
    saved.active = 1;
}

void raw_again() {
    set_raw();
    hold_errors();
    saved.active = 1;
}

void release_settings() {
    if (saved.raw) {
        saved.raw = 0;
        tcsetattr(saved.in_fd, TCSADRAIN, &saved.settings);
    }
    release_errors();
}

void set_leave_extra(std::string_view extra) {
    std::size_t n = std::min(extra.size(), saved.leave.size() - leave_sequence.size());
    if (n > 0) std::memcpy(saved.leave.data(), extra.data(), n);
    std::memcpy(saved.leave.data() + n, leave_sequence.data(), leave_sequence.size());
    saved.leave_len = n + leave_sequence.size();
}

void give_back() {
    restore_now();
}

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
            continue;
        }
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool take_continued() {
    if (!continued) return false;
    continued = 0;
    return true;
}

bool take_resize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

Size size_of(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

std::int64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace pc::term::tty
