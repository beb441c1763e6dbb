// The machine: its parts wired to one backend, program starts and command lines.
#include "pc/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "pc/fonts.h"

namespace pc {
namespace {

std::string descriptor_path(int fd) {
    char buf[4096];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n <= 0 ? std::string{} : std::string(buf, static_cast<std::size_t>(n));
}

void set_close_on_exec(int fd, bool on) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0) return;
    ::fcntl(fd, F_SETFD, on ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC));
}

std::string joined(const std::vector<std::string>& dirs) {
    std::string text;
    for (const auto& d : dirs) text += (text.empty() ? "" : ":") + d;
    return text;
}

int wait_status(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

Machine::Machine(std::string program, Settings settings, std::unique_ptr<Backend> backend)
    : program_(std::move(program)),
      settings_(std::move(settings)),
      backend_(std::move(backend)),
      faults_(Faults::parse(settings_.faults)),
      screen_(nullptr),
      keyboard_(*backend_, screen_),
      disk_(settings_, faults_),
      printer_(settings_.printer, faults_),
      clock_(settings_.clock) {
    keyboard_.set_locks(LockState{settings_.locks});
}

Machine::~Machine() = default;

void Machine::take_over(HandOff block) {
    for (const auto& f : block.files) disk_.adopt_random(f[0], f[1], f[2], descriptor_path(f[1]));
    received_ = std::move(block);
}

void Machine::dump() {
    backend_->dump(screen_);
}

void Machine::start_fresh(const std::string& name) {
    exec(name, nullptr);
}

void Machine::start_chained(const std::string& name, HandOff block) {
    exec(name, &block);
}

void Machine::exec(const std::string& name, const HandOff* block) {
    faults_.count(FaultOp::exec);
    std::string path = find_program(settings_.path, name);
    if (path.empty()) throw Failure(err::file_not_found, "program not found: " + name);

    std::string handoff_path;
    std::vector<std::array<int, 3>> files;
    if (block != nullptr) {
        HandOff carried = *block;
        files = disk_.open_random_files();
        carried.files = files;
        handoff_path = write_handoff_file(carried);
        ::setenv("TALVEX_HANDOFF", handoff_path.c_str(), 1);
        for (const auto& f : files) set_close_on_exec(f[1], false);
    } else {
        ::unsetenv("TALVEX_HANDOFF");
    }
    ::setenv("TALVEX_LOCKS", std::to_string(keyboard_.locks().flags).c_str(), 1);

    const char* kind = block != nullptr ? "chained" : "fresh";
    backend_->dump(screen_);
    backend_->note("--- handover from=" + program_ + " to=" + name + " " + kind);
    backend_->suspend();
    std::fflush(nullptr);
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
    ::execv(path.c_str(), argv);

    int saved = errno;
    backend_->resume();
    for (const auto& f : files) set_close_on_exec(f[1], true);
    if (!handoff_path.empty()) ::unlink(handoff_path.c_str());
    ::unsetenv("TALVEX_HANDOFF");
    errno = saved;
    fail_from_errno(Operation::exec, path);
}

int Machine::run_command(const std::string& line) {
    faults_.count(FaultOp::command);
    std::string search = joined(settings_.path);
    if (const char* host = std::getenv("PATH"); host != nullptr && *host != '\0')
        search += (search.empty() ? "" : ":") + std::string(host);
    bool transcript_on_stdout =
        settings_.display == DisplayKind::headless && settings_.screen_file.empty();

    backend_->suspend();
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        backend_->resume();
        fail_from_errno(Operation::exec, "/bin/sh");
    }
    if (pid == 0) {
        ::setenv("PATH", search.c_str(), 1);
        // The command's output must not mix into a transcript written to standard output.
        if (transcript_on_stdout) ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = wait_status(pid);
    backend_->resume();
    backend_->note("--- command \"" + cp437_to_utf8(line) + "\" status=" + std::to_string(status));
    return status;
}

}  // namespace pc
