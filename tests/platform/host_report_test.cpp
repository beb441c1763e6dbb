// The host report: the terminal title and the closing lines on standard error for print jobs
// and failures, and what is carried to the next program.
#include "pc/host_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/backend.h"
#include "pc/error.h"
#include "pc/faults.h"
#include "pc/printer.h"
#include "pc/screen.h"
#include "support/run_program.h"

namespace {

// Feeds events to a host report and checks what comes out: the titles it sends to its backend, and
// the text it returns for the closing lines and the next program. TitleBackend discards screens
// and notes, gives no keys and keeps the titles in the order they were set. A test passes it to a
// HostReport with a program name, a print target and what an earlier program left. In the last
// test a real Printer reports the jobs.
class TitleBackend : public pc::Backend {
  public:
    void present(const pc::Screen&) override {}
    std::string poll_key() override { return ""; }
    void dump(const pc::Screen&) override {}
    void note(std::string_view) override {}
    void set_title(std::string_view text) override { titles.emplace_back(text); }
    std::vector<std::string> titles;
};

using Lines = std::vector<std::string>;

TEST(HostReport, SaysNothingButItsNameWhenNothingHappened) {
    TitleBackend backend;
    pc::HostReport report(backend, "LIFEPLOT", "/tmp/jobs", "", "");
    // The whole list is compared, so the constructor must set exactly one title.
    EXPECT_EQ(backend.titles, Lines{"TALVEX"});
    EXPECT_EQ(report.closing_lines(), Lines{});
    EXPECT_EQ(report.carried_jobs(), "");
    EXPECT_EQ(report.carried_failure(), "");
}

TEST(HostReport, TitleNamesTheLastJobAndTheClosingLineListsEveryJobOnce) {
    TitleBackend backend;
    pc::HostReport report(backend, "LIFEPLOT", "/home/u/printer", "", "");
    report.job_written("job-0003.png");
    EXPECT_EQ(backend.titles.back(), "TALVEX: printed job-0003.png in /home/u/printer");
    report.job_written("job-0003.prn");
    EXPECT_EQ(backend.titles.back(), "TALVEX: printed job-0003.png in /home/u/printer");
    // A repeated name adds nothing: the four reports of this test end as three names, in the order
    // they first came.
    report.job_written("job-0003.prn");
    report.job_written("job-0004.png");
    EXPECT_EQ(backend.titles.back(), "TALVEX: printed job-0004.png in /home/u/printer");
    EXPECT_EQ(report.closing_lines(),
              Lines{"TALVEX: print jobs written to /home/u/printer: job-0003.png job-0003.prn "
                    "job-0004.png"});
    // The same names joined by single blanks, without the folder: the form in which a report takes
    // them as its fourth argument.
    EXPECT_EQ(report.carried_jobs(), "job-0003.png job-0003.prn job-0004.png");
}

TEST(HostReport, PipedJobsAreSentToTheCommand) {
    TitleBackend backend;
    // The leading bar makes the target a command, so the title says "to" where a folder has "in",
    // and the closing line says "sent" instead of "written".
    pc::HostReport report(backend, "LIFEPLOT", "|lp -d office", "", "");
    report.job_written("job-0001.png");
    EXPECT_EQ(backend.titles.back(), "TALVEX: printed job-0001.png to |lp -d office");
    EXPECT_EQ(report.closing_lines(),
              Lines{"TALVEX: print jobs sent to |lp -d office: job-0001.png"});
}

TEST(HostReport, TitleNamesTheFailureWhileItsWaitLastsAndTheLineStays) {
    TitleBackend backend;
    pc::HostReport report(backend, "LIFEPLOT", "/proc/nope", "", "");
    // The title carries the reason alone; the number 25 and the program name are in the closing
    // line.
    report.failure_shown(pc::Failure(25, "printer folder /proc/nope: Permission denied"));
    EXPECT_EQ(backend.titles.back(), "TALVEX: printer folder /proc/nope: Permission denied");
    report.failure_over();
    EXPECT_EQ(backend.titles.back(), "TALVEX");
    EXPECT_EQ(report.closing_lines(),
              Lines{"LIFEPLOT: error 25: printer folder /proc/nope: Permission denied"});
}

TEST(HostReport, TitleNamesTheFolderWhileALockWaitsAndNothingAfter) {
    TitleBackend backend;
    pc::HostReport report(backend, "GAUGEIMP", "/tmp/jobs", "", "");
    report.lock_wait("/share/CTLDATA");
    EXPECT_EQ(backend.titles.back(),
              "TALVEX: waiting for /share/CTLDATA (in use by another program)");
    report.lock_wait("");
    EXPECT_EQ(backend.titles.back(), "TALVEX");
    EXPECT_EQ(report.closing_lines(), Lines{});  // a wait that ended is no failure
}

TEST(HostReport, CarriedReportIsTheStartOfThisProgramsReport) {
    TitleBackend backend;
    // The constructor takes the title from the last of the carried names. The carried failure
    // leaves the title alone, and its line keeps the name LIFEXCHG instead of gaining this
    // program's.
    pc::HostReport report(backend, "LIFEMENU", "/p", "job-0001.png job-0002.png",
                          "LIFEXCHG: error 70: open /d/X.DIF: Permission denied");
    EXPECT_EQ(backend.titles, Lines{"TALVEX: printed job-0002.png in /p"});
    EXPECT_EQ(report.closing_lines(),
              (Lines{"TALVEX: print jobs written to /p: job-0001.png job-0002.png",
                     "LIFEXCHG: error 70: open /d/X.DIF: Permission denied"}));
    // A later failure is the last one.
    report.failed("error 53: start WEIBULL: no such program in TALVEX_PATH");
    EXPECT_EQ(report.carried_failure(),
              "LIFEMENU: error 53: start WEIBULL: no such program in TALVEX_PATH");
}

// A title is one line: a host path holding control characters cannot end the title sequence
// or write to the screen.
TEST(HostReport, ControlCharactersInAReasonBecomeBlanks) {
    TitleBackend backend;
    pc::HostReport report(backend, "LIFEPLOT", "/p", "", "");
    // ESC ] 2 ; starts a terminal title and BEL ends it. Each control character becomes one blank,
    // so BEL and the newline leave two blanks before b, while the printable ]2;x stays.
    report.failure_shown(pc::Failure(76, "open /a\x1b]2;x\x07\nb: No such file or directory"));
    EXPECT_EQ(backend.titles.back(), "TALVEX: open /a ]2;x  b: No such file or directory");
    EXPECT_EQ(report.closing_lines(),
              Lines{"LIFEPLOT: error 76: open /a ]2;x  b: No such file or directory"});
}

// The printer tells the report each job file it wrote, and nothing for a job that failed.
TEST(HostReport, PrinterReportsTheFilesItWrote) {
    const std::string dir = support::make_temp_dir();
    TitleBackend backend;
    pc::HostReport report(backend, "TEST", dir, "", "");
    // The second print operation fails with number 25: the screen copy is the first, the send that
    // throws is the second, and the repeated send is the third.
    pc::Faults faults = pc::Faults::parse("print=25@2");
    pc::Printer printer(dir, faults);
    printer.report_to(report);
    pc::Screen screen;
    printer.print_screen(screen);
    EXPECT_THROW(printer.send("\x12\r\n"), pc::Failure);
    // The failure did not move the job number, so these bytes still belong to job 1.
    printer.send("\x12\r\n");
    EXPECT_EQ(report.carried_jobs(), "job-0001.png job-0001.prn");
}

}  // namespace
