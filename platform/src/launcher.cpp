// The exec launcher: program starts replace the process, command lines run in a child.
//
// Start: look the program up → (chained) write the hand-off file and keep the open random files
// open across the exec → carry the lock state → dump and "--- handover" → suspend the backend →
// execv. When the exec fails everything is undone and the failure is thrown.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "pc/fonts.h"
#include "pc/launcher.h"
#include "pc/machine.h"

namespace pc {
namespace {

// Changes only the close-on-exec bit and keeps the other descriptor flags; a descriptor that can't
// be queried is left alone.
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

// Retries when a signal interrupts the wait. A child ended by a signal gives 128 plus its number,
// as shells do: SIGKILL, 9, gives 137. A failed wait gives -1.
int wait_status(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

class ExecLauncher : public Launcher {
  public:
    [[noreturn]] void start(Machine& m, const std::string& name, const HandOff* block) override;
    int run_command(Machine& m, const std::string& line) override;
};

// Control never comes back to the caller: either execv replaces the process or a Failure is
// thrown.
void ExecLauncher::start(Machine& m, const std::string& name, const HandOff* block) {
    // Looked up before anything is changed, so an unknown program needs no undoing.
    std::string path = find_program(m.settings().path, name);
    if (path.empty())
        throw Failure(err::file_not_found, "start " + name + ": no such program in TALVEX_PATH");

    // Both stay empty for a fresh start, which makes the undo steps after a failed execv do
    // nothing for them.
    std::string handoff_path;
    std::vector<std::array<int, 3>> files;
    if (block != nullptr) {
        HandOff carried = *block;
        // The list of open files comes from the disk at this moment and replaces whatever the
        // caller's block held.
        files = m.disk().open_random_files();
        carried.files = files;
        handoff_path = write_handoff_file(carried);
        ::setenv("TALVEX_HANDOFF", handoff_path.c_str(), 1);
        // Done after the hand-off file is written: if that throws, the descriptors still close on
        // exec. f[1] is the descriptor, f[0] the program's file number.
        for (const auto& f : files) set_close_on_exec(f[1], false);
    } else {
        ::unsetenv("TALVEX_HANDOFF");
    }
    ::setenv("TALVEX_LOCKS", std::to_string(m.keyboard().locks().flags).c_str(), 1);
    carry_over(m.report());

    const char* kind = block != nullptr ? "chained" : "fresh";
    m.dump();
    m.backend().note("--- handover from=" + m.program() + " to=" + name + " " + kind);
    m.backend().suspend();
    // A successful execv discards unwritten stdio buffers, so they must go out first.
    std::fflush(nullptr);
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
    ::execv(path.c_str(), argv);

    // Saved at once, because the calls that undo the start can overwrite errno, and
    // fail_from_errno() reads it for the error number and text.
    int saved = errno;
    m.backend().resume();
    for (const auto& f : files) set_close_on_exec(f[1], true);
    if (!handoff_path.empty()) ::unlink(handoff_path.c_str());
    ::unsetenv("TALVEX_HANDOFF");
    ::unsetenv("TALVEX_JOBS");
    ::unsetenv("TALVEX_FAILURE");
    errno = saved;
    fail_from_errno(Operation::exec, path);
}

int ExecLauncher::run_command(Machine& m, const std::string& line) {
    const Settings& settings = m.settings();
    std::string search = joined(settings.path);
    // The host's PATH goes last, so the programs' own folders win: "/a" and "/b" with a host PATH
    // of "/bin" give "/a:/b:/bin".
    if (const char* host = std::getenv("PATH"); host != nullptr && *host != '\0')
        search += (search.empty() ? "" : ":") + std::string(host);
    bool transcript_on_stdout =
        settings.display == DisplayKind::headless && settings.screen_file.empty();

    m.backend().suspend();
    // Puts output still buffered here ahead of the command's own.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        // The screen must be back before the failure is thrown, since no child will run.
        m.backend().resume();
        fail_from_errno(Operation::exec, "/bin/sh");
    }
    // The child changes only its own environment and descriptors. If the shell can't be started it
    // leaves through _exit with 127, without running the parent's exit handlers or flushing its
    // copied buffers.
    if (pid == 0) {
        ::setenv("PATH", search.c_str(), 1);
        // The command's output must not mix into a transcript written to standard output.
        if (transcript_on_stdout) ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = wait_status(pid);
    m.backend().resume();
    // The line is in code page 437, so it is converted for the UTF-8 note; the shell got the raw
    // bytes.
    m.backend().note("--- command \"" + cp437_to_utf8(line) +
                     "\" status=" + std::to_string(status));
    return status;
}

}  // namespace

std::unique_ptr<Launcher> make_exec_launcher() {
    return std::make_unique<ExecLauncher>();
}

}  // namespace pc
