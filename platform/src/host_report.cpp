/*
 * Keeps what the host user should learn about a run: the print jobs written, the latest failure,
 * and what the program is waiting for now. Events change this state, and those that affect the
 * title have it computed afresh and passed to the backend. The same state yields the closing lines
 * and, through carry_over, two environment variables whose contents have the form the constructor
 * accepts for jobs and failure.
 */
#include "pc/host_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "pc/backend.h"
#include "pc/error.h"

namespace pc {
namespace {

// A title or a line of standard error is one line of printable text.
std::string one_line(std::string text) {
    // The cast keeps bytes of 128 and up, as in UTF-8, from counting as negative where char is
    // signed and being blanked.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return text;
}

// The printer folder as the user can find it from anywhere: absolute.
std::string printer_place(const std::string& printer) {
    if (printer.empty() || printer[0] == '|') return printer;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(printer, ec);
    // Normalising works on the text alone, so the folder need not exist: "out/../jobs" started
    // from /home/u gives /home/u/jobs.
    return ec ? printer : absolute.lexically_normal().string();
}

// Split at blanks by hand: a string stream would bring the locale machinery into every program
// and build it at every start.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t\n", at)) != std::string::npos) {
        // After the last word the search gives npos, which min cuts to the text's size, so the
        // loop then ends.
        const std::size_t end = std::min(text.find_first_of(" \t\n", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

}  // namespace

HostReport::HostReport(Backend& backend, std::string program, const std::string& printer,
                       std::string jobs, std::string failure)
    : backend_(backend),
      program_(std::move(program)),
      printer_(printer_place(printer)),
      jobs_(words_of(jobs)),
      failure_(one_line(std::move(failure))) {
    show_title();
}

bool HostReport::to_command() const {
    return !printer_.empty() && printer_[0] == '|';
}

void HostReport::job_written(const std::string& file_name) {
    // Several sends to one job report the same name again; it is listed once, at its first place.
    if (std::find(jobs_.begin(), jobs_.end(), file_name) == jobs_.end()) jobs_.push_back(file_name);
    show_title();
}

void HostReport::failure_shown(const Failure& failure) {
    waiting_reason_ = one_line(failure.what());
    // An empty reason would read as no failure in title(), so the number stands in for it.
    if (waiting_reason_.empty()) waiting_reason_ = "error " + std::to_string(failure.number());
    failed("error " + std::to_string(failure.number()) + ": " + failure.what());
    show_title();
}

// Clears the title's reason only: failure_ stays for the closing lines and for carry_over.
void HostReport::failure_over() {
    waiting_reason_.clear();
    show_title();
}

void HostReport::failed(const std::string& reason) {
    failure_ = one_line(program_ + ": " + reason);
}

void HostReport::lock_wait(const std::string& folder) {
    lock_folder_ = one_line(folder);
    // An empty folder ends the wait and writes nothing. The line goes out only where standard
    // error is not a terminal, such as a log file.
    if (!lock_folder_.empty() && ::isatty(STDERR_FILENO) == 0) {
        const std::string line =
            program_ + ": waiting for " + lock_folder_ + " (in use by another program)\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
    }
    show_title();
}

// A lock wait hides a failure, and a failure hides the last job.
std::string HostReport::title() const {
    if (!lock_folder_.empty())
        return "TALVEX: waiting for " + lock_folder_ + " (in use by another program)";
    if (!waiting_reason_.empty()) return "TALVEX: " + waiting_reason_;
    if (jobs_.empty()) return "TALVEX";
    // The picture names the job: a job's raw bytes follow its PNG.
    auto is_png = [](const std::string& name) { return name.ends_with(".png"); };
    const auto last_png = std::find_if(jobs_.rbegin(), jobs_.rend(), is_png);
    const std::string& job = last_png != jobs_.rend() ? *last_png : jobs_.back();
    if (to_command()) return "TALVEX: printed " + job + " to " + printer_;
    return one_line("TALVEX: printed " + job + " in " + printer_);
}

std::vector<std::string> HostReport::closing_lines() const {
    std::vector<std::string> lines;
    if (!jobs_.empty()) {
        std::string line = "TALVEX: print jobs " +
                           std::string(to_command() ? "sent to " : "written to ") + printer_ + ":";
        for (const auto& job : jobs_) line += " " + job;
        lines.push_back(one_line(line));
    }
    if (!failure_.empty()) lines.push_back(failure_);
    return lines;
}

// Joined with single blanks, which words_of splits again, so a name must not contain a blank
// itself.
std::string HostReport::carried_jobs() const {
    std::string text;
    for (const auto& job : jobs_) text += (text.empty() ? "" : " ") + job;
    return text;
}

void HostReport::show_title() {
    backend_.set_title(title());
}

// Existing values are replaced; an empty job list sets an empty variable rather than removing it.
void carry_over(const HostReport& report) {
    ::setenv("TALVEX_JOBS", report.carried_jobs().c_str(), 1);
    ::setenv("TALVEX_FAILURE", report.carried_failure().c_str(), 1);
}

}  // namespace pc
