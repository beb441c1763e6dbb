// What the 80 x 25 screen cannot say, told on the host side: the print jobs written and where,
// and the host reason of the last failure a program showed (the operation, the host path or
// setting, the system's error text — a Failure's `what()`). The PC's own screens stay as they
// are.
//
// Flow: the printer reports each job file it wrote; an error trap reports the failure it shows
// and the end of its wait. Each report gives the backend a new terminal title ("TALVEX: ..."),
// and at every program start the report is carried to the successor (TALVEX_JOBS,
// TALVEX_FAILURE), so that when the suite returns to the shell `closing_lines` cover the whole
// run of the suite: one line for the jobs, one for the last failure.
#pragma once

#include <string>
#include <vector>

namespace pc {

class Backend;
class Failure;

class HostReport {
  public:
    // `printer` is the printer setting (a folder or "|command"); `jobs` and `failure` are what
    // the previous program of the suite carried over (Settings::jobs, Settings::failure).
    HostReport(Backend& backend, std::string program, const std::string& printer, std::string jobs,
               std::string failure);

    // A print job file ("job-0003.png") was written, or a job was piped to the command.
    void job_written(const std::string& file_name);
    // A trap shows `failure` and waits for a key: the title names its host reason.
    void failure_shown(const Failure& failure);
    // The trap's wait has ended: the title goes back to the last job.
    void failure_over();
    // The program ends with a failure no trap showed.
    void failed(const std::string& reason);
    // A change waits for another program's lock of `folder` ("" when the wait is over): the
    // title says so, and so does a line of standard error when that is not the terminal the
    // screen is drawn on.
    void lock_wait(const std::string& folder);

    // The terminal title now: the failure while its wait lasts, else the last job, else
    // "TALVEX".
    std::string title() const;
    // The lines for standard error when the suite returns to the shell (none when there was
    // nothing to tell).
    std::vector<std::string> closing_lines() const;

    // What the next program takes over, as the values of TALVEX_JOBS and TALVEX_FAILURE.
    std::string carried_jobs() const;
    const std::string& carried_failure() const { return failure_; }

  private:
    Backend& backend_;
    std::string program_;
    std::string printer_;
    std::vector<std::string> jobs_;  // job file names, or job numbers for a command printer
    std::string failure_;            // "PROGRAM: error N: reason" of the last failure
    std::string waiting_reason_;     // the reason while a trap waits, else ""
    std::string lock_folder_;        // the folder while a lock waits, else ""
    void show_title();
    bool to_command() const;
};

// Puts the report into the environment of the program about to be started.
void carry_over(const HostReport& report);

}  // namespace pc
