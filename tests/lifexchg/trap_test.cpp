// LIFEXCHG's error trap, driven by failures thrown inside guarded steps.
#include "trap.h"

#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "support/fake_machine.h"

namespace {

using support::FakeMachine;
using support::FlakyStep;
using support::padded;

const std::string f10 = pc::extended(pc::key::f10);
const std::string f1 = pc::extended(pc::key::f1);
const std::string esc(1, pc::key::esc);

// The screen shows only the number; the host title names the reason while the trap waits.
TEST(ExchangeTrap, TitleNamesTheHostReasonWhileTheTrapWaits) {
    const char* reason = "printer folder /proc/nope: Permission denied";
    const std::string reason_title = std::string("TALVEX: ") + reason;
    {
        // The trap waits once: F10 ends the wait, and the step, set to fail one time, goes through
        // when it is run again.
        FakeMachine m({f10});
        float expected = 0, status = 0;
        lifexchg::ExchangeTrap trap(*m.machine, expected, status, "LIFEMENU");
        FlakyStep step{25, 1, 0, reason};
        trap.step(300, std::ref(step));
        // Comparing the whole list also proves that there was exactly one wait; the next check
        // shows that the plain title is back once the step is done.
        EXPECT_EQ(m.backend->title_at_waits, std::vector<std::string>{reason_title});
        EXPECT_EQ(m.backend->title, "TALVEX");
    }
    {
        // An expected failure shows nothing, on the screen or in the title.
        FakeMachine m({});
        // A nonzero expected mode makes the trap take the failure silently, so the key list is
        // empty: no wait may happen.
        float expected = 1, status = 0;
        lifexchg::ExchangeTrap trap(*m.machine, expected, status, "LIFEMENU");
        FlakyStep step{25, 1, 0, reason};
        trap.step(300, std::ref(step));
        EXPECT_EQ(m.backend->title, "TALVEX");
        EXPECT_EQ(m.machine->report().carried_failure(), "");
    }
}

TEST(ExchangeTrap, ExpectedFailureModeIsMultipliedWithNothingShown) {
    for (float mode : {1.0f, 2.0f}) {
        FakeMachine m({});
        // The trap works on the caller's own variables: expected goes from 1 to 10 or from 2 to 20
        // and status becomes 2, which is how the caller can tell that the step failed.
        float expected = mode;
        float status = 0;
        lifexchg::ExchangeTrap trap(*m.machine, expected, status, "LIFEMENU");
        FlakyStep open{53, 1};
        // std::ref lets the trap run this very object, so its runs count can be read afterwards.
        trap.step(200, std::ref(open));
        EXPECT_EQ(open.runs, 1);
        EXPECT_EQ(expected, mode * 10);
        EXPECT_EQ(status, 2.0f);
        EXPECT_TRUE(m.backend->row25_at_waits.empty());
        EXPECT_EQ(m.row(25), padded(""));
    }
}

TEST(ExchangeTrap, DeviceFailureInMessageColoursAndF10Repeats) {
    // The first two keys must leave the trap waiting; F10 ends the wait and runs the step again,
    // hence two runs.
    FakeMachine m({"a", f1, f10});
    float expected = 0;
    float status = 0;
    lifexchg::ExchangeTrap trap(*m.machine, expected, status, "LIFEMENU");
    // These differ from the trap's own 10 on 0, so the last check can tell whether they were
    // restored.
    m.screen().color(15, 9);
    FlakyStep print{27, 1};
    trap.step(700, std::ref(print));
    EXPECT_EQ(print.runs, 2);
    EXPECT_EQ(status, 0.0f);
    EXPECT_EQ(m.backend->row25_at_waits.front(),
              padded("OUT OF PAPER, CORRECT AND PRESS < F10 > to Continue,  <Esc> to Exit"));
    const pc::Cell shown = m.backend->cell_25_1_at_waits.front();
    EXPECT_EQ(shown.fg, 10);
    EXPECT_EQ(shown.bg, 0);
    EXPECT_EQ(m.row(25), padded(""));  // 79 blanks
    // The normal colours (15 on 9) are back for what the program writes next.
    m.screen().locate(1, 1);
    m.screen().print("X");
    // A text attribute has three bits for the background, so the 9 set above reads back as 1 (9 -
    // 8).
    EXPECT_EQ(m.screen().cell(1, 1), (pc::Cell{'X', 15, 1}));
}

TEST(ExchangeTrap, EscOnADeviceFailureStartsTheMenu) {
    // No program directory is set, so starting LIFEMENU fails with 53: a failure inside the
    // trap is not trapped again and leaves the step.
    FakeMachine m({esc});
    float expected = 0;
    float status = 0;
    lifexchg::ExchangeTrap trap(*m.machine, expected, status, "LIFEMENU");
    FlakyStep read{71, 1};
    // Not EXPECT_THROW, because the number and text matter too: 53 comes from the failed start,
    // while the step's own failure was 71.
    try {
        trap.step(300, std::ref(read));
        FAIL() << "expected the start of LIFEMENU";
    } catch (const pc::Failure& failure) {
        EXPECT_EQ(failure.number(), 53);
        EXPECT_NE(std::string(failure.what()).find("LIFEMENU"), std::string::npos);
    }
    // Esc leaves status at 1 even though the menu could not be started, and the step is not
    // repeated.
    EXPECT_EQ(status, 1.0f);
    EXPECT_EQ(read.runs, 1);
}

TEST(ExchangeTrap, EscOnADeviceFailureStartsTheInstalledMenu) {
    FakeMachine m({esc});
    // With the menu installed the start succeeds and surfaces as ProgramStarted, in place of the
    // failure 53 above.
    m.launcher->installed = {"LIFEMENU"};
    float expected = 0;
    float status = 0;
    lifexchg::ExchangeTrap trap(*m.machine, expected, status, "LIFEMENU");
    FlakyStep read{71, 1};
    EXPECT_THROW(trap.step(300, std::ref(read)), support::ProgramStarted);
    EXPECT_EQ(m.launcher->log, std::vector<std::string>{"fresh start LIFEMENU"});
    EXPECT_EQ(read.runs, 1);
}

TEST(ExchangeTrap, FatalLineThenTheProgramEndsWithAClearScreen) {
    // An ordinary key is enough here: after failure 62 the wait leads to the end of the program,
    // not to another run.
    FakeMachine m({"z"});
    float expected = 0;
    float status = 0;
    lifexchg::ExchangeTrap trap(*m.machine, expected, status, "LIFEMENU");
    FlakyStep step{62, 1};
    EXPECT_THROW(trap.step(812, std::ref(step)), pc::ProgramExit);
    EXPECT_EQ(status, -1.0f);
    // The 812 is the number passed to step; back() looks at the last wait before the exit.
    EXPECT_EQ(m.backend->row25_at_waits.back(),
              padded("SYSTEM ERROR #  62  AT LINE #  812 .  PRESS ANY KEY TO EXIT."));
    EXPECT_EQ(m.row(25), padded(""));
}

}  // namespace
