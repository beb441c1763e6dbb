// The line on standard error when a program is interrupted or ended by a signal: what it says
// about the file or database change left open, and that the program still ends by the signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "pc/disk.h"
#include "pc/faults.h"
#include "pc/interrupt.h"
#include "pc/settings.h"
#include "support/run_program.h"

namespace {

struct Ended {
    int signal = 0;  // 0: the child exited
    std::string err;
};

// Runs `body` in a child process whose standard error is a pipe, with the handlers installed;
// the body ends by raising a signal.
Ended in_child(const std::function<void()>& body) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_fds[1], STDERR_FILENO);
        ::close(pipe_fds[0]);
        pc::interrupt::install_handlers();
        body();
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    Ended ended;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
        ended.err.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ended;
}

TEST(Interrupt, TheLineSaysWhatWasLeftOpenAndTheSignalEndsTheProgram) {
    struct Case {
        int signal;
        std::function<void()> state;
        std::string line;
    };
    const Case cases[] = {
        {SIGINT, [] {}, "TALVEX: interrupted in LIFEXCHG; nothing was written half-way\n"},
        {SIGTERM, [] {}, "TALVEX: ended by SIGTERM in LIFEXCHG; nothing was written half-way\n"},
        {SIGHUP, [] {}, "TALVEX: ended by SIGHUP in LIFEXCHG; nothing was written half-way\n"},
        {SIGINT, [] { pc::interrupt::output_opened("/data/SEAL.DIF"); },
         "TALVEX: interrupted in LIFEXCHG while writing /data/SEAL.DIF; that file is "
         "incomplete\n"},
        {SIGINT,
         [] {
             pc::interrupt::output_opened("/data/SEAL.DIF");
             pc::interrupt::output_closed();
         },
         "TALVEX: interrupted in LIFEXCHG; nothing was written half-way\n"},
        {SIGINT, [] { pc::interrupt::change_begun("WDATA\\"); },
         "TALVEX: interrupted in LIFEXCHG during a change of the database in WDATA\\; it is put "
         "back when the suite next opens that database\n"},
        {SIGINT,
         [] {
             pc::interrupt::change_begun("WDATA\\");
             pc::interrupt::change_ended();
         },
         "TALVEX: interrupted in LIFEXCHG; nothing was written half-way\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Ended ended = in_child([&] {
            pc::interrupt::set_program("LIFEXCHG");
            c.state();
            std::raise(c.signal);
        });
        EXPECT_EQ(ended.signal, c.signal);
        EXPECT_EQ(ended.err, c.line);
    }
}

// A file the disk opens for writing from its start is named until it is closed.
TEST(Interrupt, TheDiskNamesTheOutputFileOpen) {
    const std::string dir = support::make_temp_dir();
    for (bool closed : {false, true}) {
        const Ended ended = in_child([&] {
            pc::interrupt::set_program("LIFEXCHG");
            pc::Settings settings;
            pc::Faults faults;
            pc::Disk disk(settings, faults);
            disk.open_output(1, dir + "/SEAL.DIF").write_line("TABLE");
            if (closed) disk.close(1);
            std::raise(SIGINT);
        });
        EXPECT_EQ(ended.signal, SIGINT);
        EXPECT_EQ(ended.err, closed
                                 ? "TALVEX: interrupted in LIFEXCHG; nothing was written half-way\n"
                                 : "TALVEX: interrupted in LIFEXCHG while writing " + dir +
                                       "/SEAL.DIF; that file is incomplete\n");
    }
}

// Under nohup the signals stay ignored: no line, and the program goes on.
TEST(Interrupt, AnIgnoredSignalStaysIgnored) {
    const Ended ended = in_child([] {
        std::signal(SIGHUP, SIG_IGN);
        pc::interrupt::install_handlers();
        std::raise(SIGHUP);
    });
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.err, "");
}

}  // namespace
