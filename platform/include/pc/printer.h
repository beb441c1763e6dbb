// The printer: print-screen jobs and raw bytes. Each print-screen job writes job-NNNN.png of
// the screen (graphics: the framebuffer one to one; text: the cells in the 8 x 14 font on a
// 720 x 350 page) into the printer directory, NNNN counting up from the highest job there;
// raw bytes go to job-NNNN.prn of the current job, byte for byte. With "|command" each PNG is
// piped to the command. A directory that cannot be written is Failure 25 (27 when the disk is
// full).
#pragma once

#include <string>
#include <string_view>

namespace pc {

class Faults;
class HostReport;
class Screen;

class Printer {
  public:
    Printer(std::string target, Faults& faults);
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
    int job_ = 0;
    HostReport* report_ = nullptr;
    void written(const char* extension);
    int next_job_number();
    bool to_command() const;
    void pipe_to_command(std::string_view bytes);
};

// PNG encoding of a screen (also used for transcript images): a palette image of the mode's
// colours, pixels one to one; text modes drawn with the 8 x 14 font in 9-pixel cells on
// 720 x 350 (40-column text in cells twice as wide).
std::string screen_png(const Screen& screen);
// Writes a whole file; throws std::system_error naming the path.
void write_file(const std::string& path, const std::string& bytes);

}  // namespace pc
