// The machine and pc::run: settings → hand-off (chained start) → backend → machine →
// "--- start" → program body → dump and "--- exit" on every way out.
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

// Runs a program body on a machine built from the environment and moves between programs by
// replacing the process image. A chained exec writes its block to a private file, names that file
// in TALVEX_HANDOFF and lets the open record file descriptors survive execv. In the new process,
// run reads the file back, checks the descriptors and gives them to the new disk under their old
// file numbers. The backend is suspended around execv and fork, and has to be resumed on each path
// that comes back.
std::string program_dir() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// Appends to text without clearing it. On false, errno still holds the reason, which take_handoff
// puts into its message.
bool read_whole_file(const std::string& path, std::string& text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, so the read error is kept across it.
            int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

// The hand-off of a chained start, read and checked before anything is written; the file is
// deleted once it was taken over.
HandOff take_handoff(const std::string& path) {
    std::string text;
    if (!read_whole_file(path, text))
        throw std::invalid_argument("TALVEX_HANDOFF=\"" + path +
                                    "\": cannot read the hand-off file (" + std::strerror(errno) +
                                    ")");
    HandOff block;
    try {
        // A parse error is thrown again as the same type with the variable and path in front, so
        // run still reports it and returns 2.
        block = read_handoff_text(text);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("TALVEX_HANDOFF=\"" + path + "\": " + e.what());
    }
    // Each entry is {file number, descriptor, record length}: {3, 7, 128} means file 3 is open on
    // descriptor 7 with 128-byte records.
    for (const auto& f : block.files) {
        // A record file is a regular file; the standard streams (the key script, the
        // transcript) must never be taken over as one.
        struct stat st {};
        const char* why = nullptr;
        if (::fcntl(f[1], F_GETFD) < 0)
            why = " is not open";
        else if (f[1] <= STDERR_FILENO || ::fstat(f[1], &st) != 0 || !S_ISREG(st.st_mode))
            why = " is not an open record file";
        if (why != nullptr)
            throw std::invalid_argument("TALVEX_HANDOFF=\"" + path + "\": descriptor " +
                                        std::to_string(f[1]) + " of file " + std::to_string(f[0]) +
                                        why);
    }
    ::unlink(path.c_str());
    ::unsetenv("TALVEX_HANDOFF");
    // Reached only when the whole list passed; a rejected block leaves both the file and the
    // variable in place.
    return block;
}

// The block carries no paths, so the name of an inherited file is read back from the kernel's link
// for the descriptor. readlink adds no NUL, hence the explicit length; an unreadable link gives
// "".
std::string descriptor_path(int fd) {
    char buf[4096];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n <= 0 ? std::string{} : std::string(buf, static_cast<std::size_t>(n));
}

std::unique_ptr<Backend> make_backend(const Settings& settings, const std::string& program) {
    switch (settings.display) {
        case DisplayKind::headless:
            return make_headless_backend(settings, program);
        case DisplayKind::terminal:
            return make_terminal_backend(settings, program);
        case DisplayKind::window:
            break;
    }
    throw std::invalid_argument(
        "TALVEX_DISPLAY=\"window\": the window display is not available in this build; use "
        "terminal or headless");
}

// The hand-off file: a new private file (mode 0600) under $XDG_RUNTIME_DIR or /tmp.
std::string write_handoff_file(const HandOff& block) {
    std::string text = write_handoff_text(block);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset variable becomes "" and is skipped. Only a failure to create the file moves on to
    // /tmp; a failed write ends the attempt with an error.
    for (std::string dir : {std::string(runtime ? runtime : ""), std::string("/tmp")}) {
        if (dir.empty()) continue;
        std::string pattern = dir + "/talvex-handoff-XXXXXX";
        // mkostemp replaces the X's inside pattern itself, so from here on pattern is the real
        // file name, the one returned or unlinked.
        int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) continue;
        ::fchmod(fd, 0600);
        bool ok = true;
        std::string_view rest = text;
        // write may take only part: if 100 of 300 bytes go out, the next round offers the
        // remaining 200.
        while (ok && !rest.empty()) {
            ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
        }
        // Some file systems report a write error only at close, so a failing close counts as a
        // failed write.
        if (::close(fd) != 0) ok = false;
        if (ok) return pattern;
        int saved = errno;
        ::unlink(pattern.c_str());
        errno = saved;
        fail_from_errno(Operation::write, pattern);
    }
    // Here errno comes from the attempt in /tmp, which is the last one tried.
    fail_from_errno(Operation::open_write, "/tmp");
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

// An exit code is returned as it is, a death by signal as 128 plus its number (signal 9 gives
// 137), and -1 means that waiting itself failed.
int wait_status(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void report(const std::string& program, const std::string& message) {
    std::string line = program + ": " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// settings_ has to precede the members built from it, and backend_ has to precede keyboard_, which
// dereferences it.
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

void Machine::dump() {
    backend_->dump(screen_);
}

void Machine::start_fresh(const std::string& name) {
    exec(name, nullptr);
}

void Machine::start_chained(const std::string& name, HandOff block) {
    exec(name, &block);
}

// Does not return normally: execv replaces the process, or an exception leaves. Counting the fault
// and finding the program come first, so a failure there leaves environment, descriptors and
// backend untouched.
void Machine::exec(const std::string& name, const HandOff* block) {
    faults_.count(FaultOp::exec);
    std::string path = find_program(settings_.path, name);
    if (path.empty()) throw Failure(err::file_not_found, "program not found: " + name);

    std::string handoff_path;
    std::vector<std::array<int, 3>> files;
    if (block != nullptr) {
        // The file list in the caller's block is replaced by what the disk has open now. files
        // outlives this branch because a failed execv needs it to restore the flags.
        HandOff carried = *block;
        files = disk_.open_random_files();
        carried.files = files;
        handoff_path = write_handoff_file(carried);
        ::setenv("TALVEX_HANDOFF", handoff_path.c_str(), 1);
        // Only the listed record files are made to survive the exec; adopt_random sets the flag
        // again in the new process.
        for (const auto& f : files) set_close_on_exec(f[1], false);
    } else {
        ::unsetenv("TALVEX_HANDOFF");
    }
    ::setenv("TALVEX_LOCKS", std::to_string(keyboard_.locks().flags).c_str(), 1);

    const char* kind = block != nullptr ? "chained" : "fresh";
    // Dump and note have to come before execv, since no later code or destructor of this process
    // runs once it succeeds.
    backend_->dump(screen_);
    backend_->note("--- handover from=" + program_ + " to=" + name + " " + kind);
    backend_->suspend();
    // execv discards unwritten stdio buffers, so they are flushed first.
    std::fflush(nullptr);
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
    ::execv(path.c_str(), argv);

    // From here the preparations are undone, and those calls may change errno, so the reason execv
    // failed is kept for the final error.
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
    // The program folders come before the host's PATH: {"/a", "/b"} and "/bin" give "/a:/b:/bin".
    // An empty PATH adds nothing, because a trailing colon would make the shell search the current
    // directory.
    std::string search = joined(settings_.path);
    if (const char* host = std::getenv("PATH"); host != nullptr && *host != '\0')
        search += (search.empty() ? "" : ":") + std::string(host);
    bool transcript_on_stdout =
        settings_.display == DisplayKind::headless && settings_.screen_file.empty();

    backend_->suspend();
    // Flushing before the fork keeps earlier output ahead of the command's own.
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
    // The status is 127 also when the child could not execute /bin/sh. The backend stays suspended
    // until the command has ended.
    int status = wait_status(pid);
    backend_->resume();
    backend_->note("--- command \"" + cp437_to_utf8(line) + "\" status=" + std::to_string(status));
    return status;
}

int run(const std::string& program, int argc, char** argv,
        const std::function<int(Machine&)>& body) {
    (void)argc;
    (void)argv;
    std::unique_ptr<Machine> machine;
    std::optional<HandOff> received;
    try {
        Settings settings = settings_from_environment(program_dir());
        if (!settings.handoff.empty()) received = take_handoff(settings.handoff);
        auto backend = make_backend(settings, program);
        machine = std::make_unique<Machine>(program, std::move(settings), std::move(backend));
    } catch (const std::invalid_argument& e) {
        report(program, e.what());
        return 2;
    } catch (const ProgramExit& e) {
        // No machine exists yet, so this exit writes neither dump nor "--- exit" line.
        return e.status;
    } catch (const std::exception& e) {
        report(program, e.what());
        return 2;
    }
    Machine& m = *machine;
    if (received) {
        for (const auto& f : received->files)
            m.disk().adopt_random(f[0], f[1], f[2], descriptor_path(f[1]));
        // Set before the start note, which tells "chained" from "fresh" by it.
        m.received_ = std::move(received);
    }

    // A failure is reported on standard error after the backend is gone, so that a terminal
    // is back in its normal state and the message stays visible.
    int status = 0;
    bool dumped = false;
    std::string failure;
    try {
        m.backend().note("--- start program=" + program + (m.received_ ? " chained" : " fresh"));
        status = body(m);
    } catch (const ProgramExit& e) {
        status = e.status;
        // The exception says whether a dump was already written, so that the screen is not dumped
        // twice.
        dumped = e.dumped;
    } catch (const Failure& f) {
        failure = "error " + std::to_string(f.number()) + ": " + f.what();
        status = 1;
    } catch (const std::exception& e) {
        failure = e.what();
        status = 1;
    } catch (...) {
        failure = "unexpected failure";
        status = 1;
    }
    // A separate try, so an error while dumping cannot escape run; it is reported only if the body
    // left no failure of its own.
    try {
        if (!dumped) m.dump();
        m.backend().note("--- exit program=" + program + " status=" + std::to_string(status));
    } catch (const std::exception& e) {
        if (failure.empty()) failure = e.what();
    }
    machine.reset();
    if (!failure.empty()) report(program, failure);
    return status;
}

}  // namespace pc
