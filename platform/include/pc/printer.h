// The printer: print-screen jobs and raw bytes. Each print-screen job writes job-NNNN.png of
// the screen (graphics: the framebuffer; text: the cells in the 8 x 14 font on a 720 x 350
// page; both scaled to the monitor's proportions, pc/png.h) into the printer directory, NNNN
// counting up from the highest job there (read once, pc/numbered_files.h); raw bytes go to
// job-NNNN.prn of the current job, byte for byte. With "|command" each PNG is piped to the
// command. A job is the screen as it comes out on paper, or in the screen's own colours
// (TALVEX_PRINT_COLOURS=screen). A directory that cannot be written is Failure 25 (27 when
// the disk is full).
#pragma once

#include <string>
#include <string_view>

#include "pc/numbered_files.h"
#include "pc/png.h"

namespace pc {

class Faults;
class HostReport;
class Screen;

class Printer {
  public:
    Printer(std::string target, Faults& faults, PngColours colours = PngColours::paper);
    void print_screen(const Screen& screen);
    // Appends to job-NNNN.prn of the current job (a send before any print-screen starts a new
    // job). With "|command" every send is piped to its own run of the command.
    void send(std::string_view bytes);
    int current_job() const { return job_; }
    // Each job file written (each job piped to the command) is told to `report`.
    void report_to(HostReport& report) { report_ = &report; }

  private:
    std::string target_;
    Faults& faults_;
    PngColours colours_;
    int job_ = 0;
    HostReport* report_ = nullptr;
    NumberedFiles jobs_;
    PngEncoder encoder_;
    int new_job(const char* extension, std::string_view bytes);
    void written(const char* extension);
    bool to_command() const;
    void pipe_to_command(std::string_view bytes);
};

}  // namespace pc
