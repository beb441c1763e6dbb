// The error trap: one mechanism for every program. A guarded step is written once,
//     trap.step(Step::make_data_dir, [&] { disk.make_dir(name); });
// and a pc::Failure inside it goes to the program's policy, which decides: repeat the step,
// go on behind it, or leave it some other way (throw TrapJump to go on at a fixed place, start
// another program, or end the program with ProgramExit). The step identifier stands where the
// programs print their source line number.
//
// The traps know no program: a program with a rule of its own for some of its steps hands that
// rule to the trap, which asks it before its own policy. A policy that serves one program lives
// in that program's folder (`ShortrunTrap`, `GaugeTrap`, `ExchangeTrap`); this header holds the
// mechanism and the policy of the two Weibull programs that share it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "pc/error.h"
#include "tvx/display.h"

namespace pc {
class Machine;
}

namespace tvx {

enum class Decision { repeat, go_on };

// Thrown by a policy to go on at a fixed place of the program; the program catches it there.
struct TrapJump {
    int place;
};

// The identifier of a guarded step. The programs name their steps in an enum whose values are
// the identifiers (`enum class Step`); a plain number is taken too.
struct StepId {
    int value;
    StepId(int id) : value(id) {}  // NOLINT: implicit, so that a plain number is a step
    template <typename StepName>
    requires std::is_enum_v<StepName> StepId(StepName name)
        : value(static_cast<int>(name)) {}  // NOLINT: implicit, see above
};

// A program's own rule for a failure at one of its steps: a decision, or nullopt to leave the
// failure to the trap's policy. It may also leave the step by an exception (TrapJump).
using StepRule = std::function<std::optional<Decision>(const pc::Failure& failure, int step_id)>;

class ErrorTrap {
  public:
    explicit ErrorTrap(pc::Machine& machine, StepRule rule = {})
        : machine_(machine), rule_(std::move(rule)) {}
    virtual ~ErrorTrap() = default;

    void step(StepId id, const std::function<void()>& body);

  protected:
    virtual Decision decide(const pc::Failure& failure, int step_id) = 0;
    pc::Machine& machine_;

  private:
    StepRule rule_;
};

// LIFEPLOT and LIFEMENU. Device failures wait for F10 alone and repeat the step; any other
// failure shows the fatal line, waits for any key and ends the program (ProgramExit{1}).
class LifeTrap : public ErrorTrap {
  public:
    explicit LifeTrap(pc::Machine& machine, StepRule rule = {})
        : ErrorTrap(machine, std::move(rule)) {}

  protected:
    Decision decide(const pc::Failure& failure, int step_id) override;
};

// The fatal line "SYSTEM ERROR # " n " AT LINE # " id ".  PRESS ANY KEY TO EXIT." at row 25.
std::string system_error_line(int number, int step_id);

// The device failures the reliability programs offer to repeat: the device part of their
// message ("DEVICE ERROR,"), or nullptr for every other (fatal) failure.
const char* device_failure_message(int number);

}  // namespace tvx
