#include "suite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace pc::web {
namespace {

constexpr int programs_fd = 3;

// The server's environment less what belongs to one program or one display, and this
// session's display, socket, program path and printer.
std::vector<std::string> suite_environment(const SuiteSetup& s) {
    static const char* const dropped[] = {
        "TALVEX_DISPLAY=", "TALVEX_WINDOW_FD=", "TALVEX_HANDOFF=", "TALVEX_LOCKS=", "TALVEX_JOBS=",
        "TALVEX_FAILURE=", "TALVEX_PATH=",      "TALVEX_PRINTER=", "TALVEX_SCREEN="};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        bool keep = true;
        for (const char* d : dropped) keep = keep && std::strncmp(*e, d, std::strlen(d)) != 0;
        if (keep) env.emplace_back(*e);
    }
    env.push_back("TALVEX_DISPLAY=window");
    env.push_back("TALVEX_WINDOW_FD=" + std::to_string(programs_fd));
    env.push_back("TALVEX_PATH=" + s.path);
    env.push_back("TALVEX_PRINTER=" + s.printer);
    return env;
}

// In the forked child: only async-signal-safe calls until exec. On failure the errno goes to
// `report` and the child ends.
[[noreturn]] void become_suite(const SuiteSetup& s, int programs, int report, char* const* argv,
                               char* const* envp) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);  // the server ignores it; an ignored signal stays so across exec
    ::setsid();
    if (report == programs_fd) report = ::fcntl(report, F_DUPFD_CLOEXEC, programs_fd + 1);
    int err = 0;
    if (::chdir(s.folder.c_str()) != 0) err = errno;
    const int null = ::open("/dev/null", O_RDWR);
    if (err == 0 && null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
    }
    if (err == 0 && programs != programs_fd && ::dup2(programs, programs_fd) < 0) err = errno;
    if (err == 0) {
        ::fcntl(programs_fd, F_SETFD, 0);
        // Nothing of the server's (its listening socket, other sessions' connections) goes on
        // into the suite; the report pipe closes at exec.
        if (report > programs_fd + 1)
            ::close_range(programs_fd + 1, static_cast<unsigned>(report - 1), 0);
        ::close_range(static_cast<unsigned>(report + 1), ~0u, 0);
        ::execve(s.program.c_str(), argv, envp);
        err = errno;
    }
    (void)!::write(report, &err, sizeof err);
    ::_exit(127);
}

}  // namespace

Suite start_suite(const SuiteSetup& s) {
    std::vector<std::string> env = suite_environment(s);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = s.program.substr(s.program.rfind('/') + 1);
    char* argv[] = {name.data(), nullptr};

    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        throw std::runtime_error(std::string("cannot make the programs' socket: ") +
                                 std::strerror(errno));
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(sv[0]);
        ::close(sv[1]);
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    const pid_t pid = ::fork();
    if (pid == 0) become_suite(s, sv[1], report[1], argv, envp.data());
    ::close(sv[1]);
    ::close(report[1]);
    int err = pid < 0 ? errno : 0;
    if (pid > 0) {
        ssize_t n;
        while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        if (n <= 0) err = 0;  // the pipe closed at exec: the program runs
    }
    ::close(report[0]);
    if (err != 0) {
        ::close(sv[0]);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        throw std::runtime_error("cannot start " + s.program + " in " + s.folder + ": " +
                                 std::strerror(err));
    }
    ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    return {pid, sv[0]};
}

bool group_alive(pid_t pid) {
    return pid > 0 && (::kill(-pid, 0) == 0 || errno == EPERM);
}

void kill_group(pid_t pid) {
    if (pid > 0) ::kill(-pid, SIGKILL);
}

}  // namespace pc::web
