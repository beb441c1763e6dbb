// The reliability programs' error traps, driven by failures thrown inside guarded steps.
#include "tvx/trap.h"

#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "support/fake_machine.h"

namespace {

using support::FakeMachine;
using support::FlakyStep;
using support::padded;

// Runs steps that throw a chosen failure through tvx::LifeTrap and checks what follows: the step
// is repeated, the program ends, or a program's own rule decides. Scripted keys feed a fake
// machine whose backend records row 25 and the host title at the key waits, so the tests read them
// after the step is over. The steps go in by std::ref, which keeps the run count in the test's own
// object.
const std::string f10 = pc::extended(pc::key::f10);
const std::string f1 = pc::extended(pc::key::f1);
const std::string esc(1, pc::key::esc);

TEST(LifeTrap, DeviceFailureShowsItsLineAndOnlyF10Repeats) {
    // Numbers 24 and 25 share one text, so the expectations print the number to tell which case
    // failed.
    const std::pair<int, const char*> messages[] = {
        {69, "COMMUNICATION ERROR, CORRECT AND PRESS <F10>"},
        {24, "DEVICE ERROR, CORRECT AND PRESS <F10>"},
        {25, "DEVICE ERROR, CORRECT AND PRESS <F10>"},
        {57, "DEVICE I/O ERROR, CORRECT AND PRESS <F10>"},
        {68, "DEVICE NOT FOUND, CORRECT AND PRESS <F10>"},
        {72, "DISK ERROR, CORRECT AND PRESS <F10>"},
        {71, "DISK NOT READY, CORRECT AND PRESS <F10>"},
        {70, "DISK WRITE PROTECT, CORRECT AND PRESS <F10>"},
        {27, "OUT OF PAPER, CORRECT AND PRESS <F10>"},
    };
    for (const auto& [number, message] : messages) {
        // Ordinary keys, Esc and other function keys are ignored; F10 repeats the step.
        FakeMachine m({"x", esc, std::string(1, pc::key::enter), f1, f10});
        tvx::LifeTrap trap(*m.machine);
        // Fails once and then succeeds, so a single accepted F10 gives two runs.
        FlakyStep step{number, 1};
        trap.step(4100, std::ref(step));
        EXPECT_EQ(step.runs, 2) << number;
        EXPECT_EQ(m.backend->keys_left(), 0u) << number;
        // Five keys make five waits: after each of the four ignored keys the trap waits again with
        // the same line still up.
        ASSERT_EQ(m.backend->row25_at_waits.size(), 5u);
        for (const std::string& row : m.backend->row25_at_waits)
            EXPECT_EQ(row, padded(message)) << number;
        EXPECT_EQ(m.row(25), padded("")) << "75 blanks wipe the line after F10";
    }
}

// The screen shows only the number; the host title names the reason while the trap waits.
TEST(ErrorTrap, TitleNamesTheHostReasonWhileTheTrapWaits) {
    const char* reason = "printer folder /proc/nope: Permission denied";
    const std::string reason_title = std::string("TALVEX: ") + reason;
    FakeMachine m({"x", f10});
    tvx::LifeTrap trap(*m.machine);
    FlakyStep step{25, 1, 0, reason};
    trap.step(5110, std::ref(step));
    EXPECT_EQ(m.backend->title_at_waits, (std::vector<std::string>{reason_title, reason_title}));
    EXPECT_EQ(m.backend->title, "TALVEX") << "F10 ends the wait";
    // The report still holds the failure after the repeated step has succeeded, while the title
    // has gone back to plain TALVEX.
    EXPECT_EQ(m.machine->report().carried_failure(),
              "TEST: error 25: printer folder /proc/nope: Permission denied");
}

TEST(LifeTrap, RepeatsAsOftenAsTheFailurePersists) {
    FakeMachine m({f10, f10, f10});
    tvx::LifeTrap trap(*m.machine);
    // Three failures use up the three F10 keys and the next run succeeds: 3 + 1 = 4 runs.
    FlakyStep step{71, 3};
    trap.step(4100, std::ref(step));
    EXPECT_EQ(step.runs, 4);
}

TEST(LifeTrap, OtherFailuresShowTheFatalLineAndAnyKeyEnds) {
    FakeMachine m({"q"});
    tvx::LifeTrap trap(*m.machine);
    FlakyStep step{53, 1};
    try {
        // The end of the program arrives as an exception out of step(), so a normal return has to
        // fail the test.
        trap.step(1250, std::ref(step));
        FAIL() << "the program should have ended";
    } catch (const pc::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 1);
    }
    EXPECT_EQ(step.runs, 1);
    EXPECT_EQ(m.backend->row25_at_waits.back(),
              padded("SYSTEM ERROR #  53  AT LINE #  1250 .  PRESS ANY KEY TO EXIT."));
    // The numbers are not padded to a fixed width: 5 and 7 make this line four characters shorter
    // than 53 and 1250 do.
    EXPECT_EQ(tvx::system_error_line(5, 7),
              "SYSTEM ERROR #  5  AT LINE #  7 .  PRESS ANY KEY TO EXIT.");
}

TEST(LifeTrap, AProgramsRuleIsAskedFirstAndMayLeaveAFailureToTheTrap) {
    // The rule takes failures 75 at step 10 (go on) and 76 at step 10 (a jump); everything
    // else, also 75 at another step, is the trap's.
    const tvx::StepRule rule = [](const pc::Failure& failure,
                                  int step_id) -> std::optional<tvx::Decision> {
        if (step_id != 10) return std::nullopt;
        if (failure.number() == 75) return tvx::Decision::go_on;
        if (failure.number() == 76) throw tvx::TrapJump{step_id};
        return std::nullopt;
    };
    // F10 is for failure 71 and "k" for the fatal line at step 11. The two failures the rule
    // handles must take no key, or these would run short.
    FakeMachine m({f10, "k"});
    tvx::LifeTrap trap(*m.machine, rule);
    FlakyStep exists{75, 1};
    trap.step(10, std::ref(exists));
    // Going on means the failed step is not run again.
    EXPECT_EQ(exists.runs, 1);
    FlakyStep missing{76, 1};
    // The jump thrown inside the rule passes out through step() to the caller.
    EXPECT_THROW(trap.step(10, std::ref(missing)), tvx::TrapJump);
    EXPECT_TRUE(m.backend->row25_at_waits.empty());
    FlakyStep not_ready{71, 1};  // left to the trap: F10 repeats it
    trap.step(10, std::ref(not_ready));
    EXPECT_EQ(not_ready.runs, 2);
    FlakyStep elsewhere{75, 1};  // the rule knows only step 10: 75 is fatal here
    EXPECT_THROW(trap.step(11, std::ref(elsewhere)), pc::ProgramExit);
}

TEST(ErrorTrap, KeyExhaustionInsideTheTrapEndsTheProgram) {
    // The trap ignores "x" and waits again with no key left. That gives status 3, distinct from
    // the 1 that follows the fatal line.
    FakeMachine m({"x"});
    tvx::LifeTrap trap(*m.machine);
    FlakyStep step{71, 1};
    try {
        trap.step(1, std::ref(step));
        FAIL();
    } catch (const pc::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 3);
    }
}

}  // namespace
