#include "pc/host_report.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "pc/backend.h"
#include "pc/error.h"

namespace pc {
namespace {

// A title or a line of standard error is one line of printable text.
std::string one_line(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return text;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

HostReport::HostReport(Backend& backend, std::string program, std::string printer, std::string jobs,
                       std::string failure)
    : backend_(backend),
      program_(std::move(program)),
      printer_(std::move(printer)),
      jobs_(words_of(jobs)),
      failure_(one_line(std::move(failure))) {
    show_title();
}

bool HostReport::to_command() const {
    return !printer_.empty() && printer_[0] == '|';
}

void HostReport::job_written(const std::string& file_name) {
    if (std::find(jobs_.begin(), jobs_.end(), file_name) == jobs_.end()) jobs_.push_back(file_name);
    show_title();
}

void HostReport::failure_shown(const Failure& failure) {
    waiting_reason_ = one_line(failure.what());
    if (waiting_reason_.empty()) waiting_reason_ = "error " + std::to_string(failure.number());
    failed("error " + std::to_string(failure.number()) + ": " + failure.what());
    show_title();
}

void HostReport::failure_over() {
    waiting_reason_.clear();
    show_title();
}

void HostReport::failed(const std::string& reason) {
    failure_ = one_line(program_ + ": " + reason);
}

std::string HostReport::title() const {
    if (!waiting_reason_.empty()) return "TALVEX: " + waiting_reason_;
    if (jobs_.empty()) return "TALVEX";
    if (to_command()) return "TALVEX: printed " + jobs_.back() + " to " + printer_;
    return one_line("TALVEX: printed " + jobs_.back() + " in " + printer_);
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

std::string HostReport::carried_jobs() const {
    std::string text;
    for (const auto& job : jobs_) text += (text.empty() ? "" : " ") + job;
    return text;
}

void HostReport::show_title() {
    backend_.set_title(title());
}

void carry_over(const HostReport& report) {
    ::setenv("TALVEX_JOBS", report.carried_jobs().c_str(), 1);
    ::setenv("TALVEX_FAILURE", report.carried_failure().c_str(), 1);
}

}  // namespace pc
