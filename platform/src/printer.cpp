// The printer: print-screen jobs as PNG files and raw bytes, to a directory or a command.
#include "pc/printer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <system_error>

#include "pc/error.h"
#include "pc/faults.h"
#include "pc/host_report.h"
#include "pc/screen.h"

namespace pc {
namespace {

[[noreturn]] void printer_failure(int errno_value, const std::string& what) {
    const int number =
        errno_value == ENOSPC || errno_value == EDQUOT ? err::out_of_paper : err::device_fault;
    throw Failure(number, what + ": " + std::generic_category().message(errno_value));
}

// Makes the directory and its missing parents.
void make_directories(const std::string& dir) {
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            printer_failure(errno, "printer folder " + part);
        if (slash == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        printer_failure(ENOTDIR, "printer folder " + dir);
}

void append_bytes(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (written != bytes.size())
        throw std::system_error(write_errno, std::generic_category(), "cannot write " + path);
    if (!closed) throw std::system_error(errno, std::generic_category(), "cannot write " + path);
}

// How a printer command ended, for the host reason of its failure.
std::string command_outcome(int status) {
    if (status == -1) return "could not be waited for";
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "exit status " + std::to_string(WEXITSTATUS(status));
    return "did not take the whole job";
}

}  // namespace

Printer::Printer(std::string target, Faults& faults, PngColours colours)
    : target_(std::move(target)),
      faults_(faults),
      colours_(colours),
      jobs_(target_, "job-", {"png", "prn"}) {}

// Takes the next free job number by creating its file with `bytes`: a number whose image or
// byte file exists already (another program's job) is skipped.
int Printer::new_job(const char* extension, std::string_view bytes) {
    make_directories(target_);
    for (int job = jobs_.next();; ++job) {
        if (jobs_.in_use(job)) continue;
        const std::string path = jobs_.path(job, extension);
        bool created = false;
        try {
            created = write_new_file(path, bytes);
        } catch (const std::system_error& e) {
            printer_failure(e.code().value(), "print job " + path);
        }
        if (created) {
            jobs_.taken(job);
            return job;
        }
    }
}

void Printer::written(const char* extension) {
    if (report_ != nullptr) report_->job_written(jobs_.name(job_, extension));
}

bool Printer::to_command() const {
    return !target_.empty() && target_[0] == '|';
}

// Runs the command with `bytes` on its standard input; a command that cannot be started or
// ends with a non-zero status is a device fault.
void Printer::pipe_to_command(std::string_view bytes) {
    const std::string command = target_.substr(1);
    // A command that ends before reading everything must not kill the program with SIGPIPE:
    // the write then fails with EPIPE instead.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    std::FILE* pipe = ::popen(command.c_str(), "w");
    if (pipe == nullptr) {
        const int popen_errno = errno;
        ::sigaction(SIGPIPE, &previous, nullptr);
        printer_failure(popen_errno, "printer command " + command);
    }
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), pipe);
    const int status = ::pclose(pipe);
    ::sigaction(SIGPIPE, &previous, nullptr);
    if (written != bytes.size() || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Failure(err::device_fault,
                      "printer command " + command + ": " + command_outcome(status));
}

void Printer::print_screen(const Screen& screen) {
    faults_.count(FaultOp::print);
    const std::string& png = encoder_.encode(screen, PngScale::monitor, colours_);
    if (to_command()) {
        ++job_;
        pipe_to_command(png);
        written("png");
        return;
    }
    job_ = new_job("png", png);
    written("png");
}

void Printer::send(std::string_view bytes) {
    faults_.count(FaultOp::print);
    if (to_command()) {
        pipe_to_command(bytes);
        return;
    }
    if (job_ == 0) {  // no print-screen yet: the bytes start a job of their own
        job_ = new_job("prn", bytes);
        written("prn");
        return;
    }
    make_directories(target_);
    const std::string path = jobs_.path(job_, "prn");
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;
    try {
        append_bytes(path, bytes);
    } catch (const std::system_error& e) {
        // Nothing of a failed send stays: the job file keeps what it held before.
        if (existed) {
            [[maybe_unused]] const int rc = ::truncate(path.c_str(), before.st_size);
        } else {
            std::remove(path.c_str());
        }
        printer_failure(e.code().value(), "print job " + path);
    }
    written("prn");
}

}  // namespace pc
