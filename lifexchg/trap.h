// LIFEXCHG's error policy.
#pragma once

#include <string>

#include "tvx/display.h"
#include "tvx/trap.h"

namespace lifexchg {

// LIFEXCHG: ExpectedFailureMode 1 or 2 becomes 10 or 20 with nothing shown; device failures
// offer F10 (repeat) and Esc (start `escape_program` afresh); others end the program. The
// error number, then the decision code (0 repeat, 2 go on, 1 to the menu, -1 end), is left in
// TransferStatus. The error line is written in the message colours (10 on 0); F10 restores the
// normal ones.
class ExchangeTrap : public tvx::ErrorTrap {
  public:
    ExchangeTrap(pc::Machine& machine, float& expected_failure_mode, float& transfer_status,
                 std::string escape_program)
        : ErrorTrap(machine),
          mode_(expected_failure_mode),
          status_(transfer_status),
          escape_program_(std::move(escape_program)) {}

    // The normal colours (c1 on c2) and the message colours (c4 on c3).
    static constexpr tvx::ColourSet colours{};

  protected:
    tvx::Decision decide(const pc::Failure& failure, int step_id) override;
    // Shows the error line, waits, and returns the decision code.
    int error_screen(int number, int step_id);

  private:
    float& mode_;
    float& status_;
    std::string escape_program_;
};

}  // namespace lifexchg
