/*
 * Tells the user, when SIGINT, SIGTERM or SIGHUP ends the program, whether a file or a database
 * change was left half done. Normal code records the program name, the open output and the folder
 * being changed in static texts; the handler reads them, writes one line to standard error and
 * lets the signal take its default course.
 */
#include "pc/interrupt.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace pc::interrupt {
namespace {

// A text kept for the signal handler: `length` is set last and cleared first, so the handler
// sees either a whole text or none.
struct Text {
    std::array<char, 512> bytes{};
    volatile std::sig_atomic_t length = 0;
    void set(std::string_view text) {
        length = 0;
        // Longer texts are cut to the buffer, so a path of 600 bytes is reported by its first 512.
        const std::size_t n = text.size() < bytes.size() ? text.size() : bytes.size();
        std::memcpy(bytes.data(), text.data(), n);
        length = static_cast<std::sig_atomic_t>(n);
    }
    std::string_view get() const { return {bytes.data(), static_cast<std::size_t>(length)}; }
};

Text program, output, change;

// Builds the line in a fixed buffer: no allocation in a signal handler.
struct Line {
    std::array<char, 2048> bytes{};
    std::size_t size = 0;
    Line& operator<<(std::string_view text) {
        for (char c : text)
            if (size < bytes.size()) bytes[size++] = c;
        return *this;
    }
};

void on_signal(int sig) {
    const int kept = errno;
    write_line(STDERR_FILENO, sig);
    // With the default action back, the raised signal ends the process, and its parent sees the
    // true cause. The signal is blocked while its handler runs, so it takes effect on return.
    std::signal(sig, SIG_DFL);
    errno = kept;
    std::raise(sig);
}

}  // namespace

void set_program(std::string_view name) {
    program.set(name);
}
void output_opened(std::string_view host_path) {
    output.set(host_path);
}
void output_closed() {
    output.length = 0;
}
void change_begun(std::string_view folder) {
    // Stored as it is, an empty folder would have length 0 and read as no change.
    change.set(folder.empty() ? std::string_view(".") : folder);
}
void change_ended() {
    change.length = 0;
}

void write_line(int fd, int sig) {
    Line line;
    if (sig == SIGINT) {
        line << "TALVEX: interrupted in ";
    } else if (sig == SIGTERM) {
        line << "TALVEX: ended by SIGTERM in ";
    } else if (sig == SIGHUP) {
        line << "TALVEX: ended by SIGHUP in ";
    } else {
        return;
    }
    line << program.get();
    // An open output is named first, even during a database change.
    if (output.length != 0) {
        line << " while writing " << output.get() << "; that file is incomplete";
    } else if (change.length != 0) {
        line << " during a change of the database in " << change.get()
             << "; it is put back when the suite next opens that database";
    } else {
        line << "; nothing was written half-way";
    }
    line << "\n";
    const char* at = line.bytes.data();
    for (std::size_t left = line.size; left > 0;) {
        const ssize_t n = ::write(fd, at, left);
        // An interrupted write is tried again, and a partial one goes on from where it stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

void install_handlers() {
    struct sigaction act {};
    sigemptyset(&act.sa_mask);
    act.sa_handler = on_signal;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal ignored from the start, such as SIGHUP under nohup, stays ignored.
        if (old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &act, nullptr);
    }
}

}  // namespace pc::interrupt
