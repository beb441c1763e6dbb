// The error trap: one mechanism for every program. A guarded step is written once,
//     trap.step(Step::make_data_dir, [&] { disk.make_dir(name); });
// and a pc::Failure inside it goes to the program's policy, which decides: repeat the step,
// go on behind it, or leave it some other way (throw TrapJump to go on at a fixed place, start
// another program, or end the program with ProgramExit). The step identifier stands where the
// programs print their source line number.
//
// The traps know no program: a program with a rule of its own for some of its steps hands that
// rule to the trap, which asks it before its own policy.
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

// LIFEXCHG: ExpectedFailureMode 1 or 2 becomes 10 or 20 with nothing shown; device failures
// offer F10 (repeat) and Esc (start `escape_program` afresh); others end the program. The
// error number, then the decision code (0 repeat, 2 go on, 1 to the menu, -1 end), is left in
// TransferStatus. The error line is written in the message colours (10 on 0); F10 restores the
// normal ones.
class ExchangeTrap : public ErrorTrap {
  public:
    ExchangeTrap(pc::Machine& machine, float& expected_failure_mode, float& transfer_status,
                 std::string escape_program)
        : ErrorTrap(machine),
          mode_(expected_failure_mode),
          status_(transfer_status),
          escape_program_(std::move(escape_program)) {}

    static constexpr int normal_foreground = 15, normal_background = 9;
    static constexpr int message_foreground = 10, message_background = 0;

  protected:
    Decision decide(const pc::Failure& failure, int step_id) override;
    // Shows the error line, waits, and returns the decision code.
    int error_screen(int number, int step_id);

  private:
    float& mode_;
    float& status_;
    std::string escape_program_;
};

// SHORTRUN. ErrorContext 1 (a directory being made): go on behind the step with nothing shown.
// ErrorContext 2 ("SP.DAT" being read) and the errors 53, 24, 25, 27, 57, 64, 68, 69, 70, 71,
// 72 and 76 offer F10 (repeat the step) and Esc (end); every other error shows its line and
// ends the program at any key. ErrorAction holds the error number, then the decision code
// (0 repeat, 2 go on, -1 end). On a colour display the recoverable line is written in the
// message colours (10 on 0); F10 redraws the frame line and restores the text colours.
class ShortrunTrap : public ErrorTrap {
  public:
    ShortrunTrap(pc::Machine& machine, float& error_context, float& error_action,
                 const Display& display, const std::string& colour_scheme)
        : ErrorTrap(machine),
          context_(error_context),
          action_(error_action),
          display_(display),
          colour_scheme_(colour_scheme) {}

    static constexpr int normal_foreground = 15, normal_background = 9;
    static constexpr int message_foreground = 10, message_background = 0;

  protected:
    Decision decide(const pc::Failure& failure, int step_id) override;
    // Shows the error line, waits, and returns the decision code.
    int error_screen(int number);

  private:
    float& context_;
    float& action_;
    const Display& display_;
    const std::string& colour_scheme_;
    bool fatal_shown_ = false;  // the system error line ends the program with status 1
};

// GAUGEIMP's colour set: (c1, c2) the ordinary text, (c4, c3) the frame lines and messages.
struct GaugeColours {
    int c1 = 15, c2 = 9, c3 = 0, c4 = 10;
};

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
class GaugeTrap : public ErrorTrap {
  public:
    static constexpr int exit_place = 1;
    GaugeTrap(pc::Machine& machine, GaugeMarks& marks, const int& char_number,
              const std::string& display_type, const GaugeColours& colours, StepRule rule = {})
        : ErrorTrap(machine, std::move(rule)),
          marks_(marks),
          char_number_(char_number),
          display_type_(display_type),
          colours_(colours) {}

  protected:
    Decision decide(const pc::Failure& failure, int step_id) override;

  private:
    GaugeMarks& marks_;
    const int& char_number_;
    const std::string& display_type_;
    const GaugeColours& colours_;
    void message_colours();
    void normal_colours();
    [[noreturn]] void disk_full(const pc::Failure& failure);
};

// GAUGEIMP's device line from column 3 of row 25, or "" when `number` is no device failure.
std::string gauge_device_line(int number);

// SHORTRUN's error line from column 3 of row 25: the set-up message when `setup_file`, then
// the device message or "System error ## occured, ", then the legend.
std::string shortrun_error_line(int number, bool setup_file);

// The fatal line "SYSTEM ERROR # " n " AT LINE # " id ".  PRESS ANY KEY TO EXIT." at row 25.
std::string system_error_line(int number, int step_id);

}  // namespace tvx
