// SHORTRUN's error policy.
#pragma once

#include <string>

#include "tvx/display.h"
#include "tvx/trap.h"

namespace shortrun {

// SHORTRUN. ErrorContext 1 (a directory being made): go on behind the step with nothing shown.
// ErrorContext 2 ("SP.DAT" being read) and the errors 53, 24, 25, 27, 57, 64, 68, 69, 70, 71,
// 72 and 76 offer F10 (repeat the step) and Esc (end); every other error shows its line and
// ends the program at any key. ErrorAction holds the error number, then the decision code
// (0 repeat, 2 go on, -1 end). On a colour display the recoverable line is written in the
// message colours (10 on 0); F10 redraws the frame line and restores the text colours.
class ShortrunTrap : public tvx::ErrorTrap {
  public:
    ShortrunTrap(pc::Machine& machine, float& error_context, float& error_action,
                 const tvx::Display& display, const std::string& colour_scheme)
        : tvx::ErrorTrap(machine),
          context_(error_context),
          action_(error_action),
          display_(display),
          colour_scheme_(colour_scheme) {}

    // The normal colours (c1 on c2) and the message colours (c4 on c3).
    static constexpr tvx::ColourSet colours{};

  protected:
    tvx::Decision decide(const pc::Failure& failure, int step_id) override;
    // Shows the error line, waits, and returns the decision code.
    int error_screen(int number);

  private:
    float& context_;
    float& action_;
    const tvx::Display& display_;
    const std::string& colour_scheme_;
    bool fatal_shown_ = false;  // the system error line ends the program with status 1
};

// SHORTRUN's error line from column 3 of row 25: the set-up message when `setup_file`, then
// the device message or "System error ## occured, ", then the legend.
std::string shortrun_error_line(int number, bool setup_file);

}  // namespace shortrun
