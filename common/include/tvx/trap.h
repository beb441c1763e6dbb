// The error trap: one mechanism for every program. A guarded step is written once,
//     trap.step(3516, [&] { disk.make_dir(name); });
// and a pc::Failure inside it goes to the program's policy, which decides: repeat the step,
// go on behind it, or leave it some other way (throw TrapJump to go on at a fixed place, start
// another program, or end the program with ProgramExit). The step identifier stands where the
// programs print their source line number.
#pragma once

#include <functional>

#include "pc/error.h"

namespace pc {
class Machine;
}

namespace tvx {

enum class Decision { repeat, go_on };

// Thrown by a policy to go on at a fixed place of the program; the program catches it there.
struct TrapJump {
    int place;
};

class ErrorTrap {
  public:
    explicit ErrorTrap(pc::Machine& machine) : machine_(machine) {}
    virtual ~ErrorTrap() = default;

    void step(int step_id, const std::function<void()>& body);

  protected:
    virtual Decision decide(const pc::Failure& failure, int step_id) = 0;
    pc::Machine& machine_;
};

// LIFEPLOT and LIFEMENU. Device failures wait for F10 alone and repeat the step; any other
// failure shows the fatal line, waits for any key and ends the program (ProgramExit{1}).
// With `menu_rules`, error 75 at step 3516 goes on behind it and any other failure there
// throws TrapJump{3516} (back to the data path prompt).
class LifeTrap : public ErrorTrap {
  public:
    LifeTrap(pc::Machine& machine, bool menu_rules) : ErrorTrap(machine), menu_rules_(menu_rules) {}

  protected:
    Decision decide(const pc::Failure& failure, int step_id) override;

  private:
    bool menu_rules_;
};

// LIFEXCHG: ExpectedFailureMode 1 or 2 becomes 10 or 20 with nothing shown; device failures
// offer F10 (repeat) and Esc (start LIFEMENU afresh); others end the program. The error number,
// then the decision code (0 repeat, 2 go on, 1 to the menu, -1 end), is left in TransferStatus.
// The error line is written in the message colours (10 on 0); F10 restores the normal ones.
class ExchangeTrap : public ErrorTrap {
  public:
    ExchangeTrap(pc::Machine& machine, float& expected_failure_mode, float& transfer_status)
        : ErrorTrap(machine), mode_(expected_failure_mode), status_(transfer_status) {}

    static constexpr int normal_foreground = 15, normal_background = 9;
    static constexpr int message_foreground = 10, message_background = 0;

  protected:
    Decision decide(const pc::Failure& failure, int step_id) override;
    // Shows the error line, waits, and returns the decision code.
    int error_screen(int number, int step_id);

  private:
    float& mode_;
    float& status_;
};

// The fatal line "SYSTEM ERROR # " n " AT LINE # " id ".  PRESS ANY KEY TO EXIT." at row 25.
std::string system_error_line(int number, int step_id);

}  // namespace tvx
