// GAUGEIMP's error policy.
#pragma once

#include <string>

#include "tvx/display.h"
#include "tvx/trap.h"

namespace gaugeimp {

// GAUGEIMP's marks: the expected-failure flag and the status it sets, and the problem row.
struct GaugeMarks {
    int ExpectedFailure = 0;  // 1 while a file is opened that may not be there
    int Status = 0;           // 0, or the problem number (5: a file could not be opened)
    int ProblemRow = 0;       // the characteristic whose file caused the problem
};

// GAUGEIMP. Errors 61 and 67 go to the disk-full place: "DATA DISK IS FULL. <F10> TO CONTINUE."
// on row 25, F10, a clear screen and the end of the program (ProgramExit{1}). With the
// expected-failure flag at 1 any other failure sets the status to 5 and the problem row to
// `char_number` (the hand-off block's CharNumber) and goes on behind the step. Device failures
// offer F10 (redraw the frame line, repeat the step) and F2 (TrapJump{exit_place}: the program
// goes on at its hand-over); every other failure shows the fatal line and ends at any key. On a
// colour display the lines are written in the message colours (c4, c3) and the ordinary ones
// (c1, c2) are set again after.
class GaugeTrap : public tvx::ErrorTrap {
  public:
    static constexpr int exit_place = 1;
    GaugeTrap(pc::Machine& machine, GaugeMarks& marks, const int& char_number,
              const std::string& display_type, const tvx::ColourSet& colours,
              tvx::StepRule rule = {})
        : tvx::ErrorTrap(machine, std::move(rule)),
          marks_(marks),
          char_number_(char_number),
          display_type_(display_type),
          colours_(colours) {}

  protected:
    tvx::Decision decide(const pc::Failure& failure, int step_id) override;

  private:
    GaugeMarks& marks_;
    const int& char_number_;
    const std::string& display_type_;
    const tvx::ColourSet& colours_;
    void message_colours();
    void normal_colours();
    [[noreturn]] void disk_full(const pc::Failure& failure);
};

// GAUGEIMP's device line from column 3 of row 25, or "" when `number` is no device failure.
std::string gauge_device_line(int number);

}  // namespace gaugeimp
