// SHORTRUN's error trap: the expected directory failure, the set-up file message, the F10/Esc
// line of the device errors and the system error line, with its colours and the frame line.
#include <gtest/gtest.h>

#include "pc/keyboard.h"
#include "support/fake_machine.h"
#include "trap.h"

namespace {

using support::FakeMachine;
using support::FlakyStep;

const std::string f10 = pc::extended(pc::key::f10);
const std::string esc(1, pc::key::esc);

struct Trap {
    explicit Trap(std::vector<std::string> keys, const std::string& display_type = "C",
                  std::string scheme = "C")
        : m(std::move(keys)),
          display(tvx::decode_display(display_type)),
          colour_scheme(std::move(scheme)),
          trap(*m.machine, context, action, display, colour_scheme) {}
    FakeMachine m;
    float context = 0, action = 0;
    tvx::Display display;
    std::string colour_scheme;
    shortrun::ShortrunTrap trap;
    // Row 25 from column 3 at the first key wait, without trailing blanks.
    std::string line() const {
        std::string row = m.backend->row25_at_waits.front().substr(2);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
};

int exit_status(Trap& t, FlakyStep& step) {
    try {
        t.trap.step(10, std::ref(step));
    } catch (const pc::ProgramExit& exit) {
        return exit.status;
    }
    return -100;
}

TEST(ShortrunTrap, LinesByErrorNumber) {
    const std::pair<int, const char*> lines[] = {
        {69, "COMMUNICATION ERROR, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {24, "DEVICE ERROR, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {25, "DEVICE ERROR, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {57, "DEVICE ERROR, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {68, "DEVICE ERROR, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {71, "DISK NOT READY, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {70, "DISK WRITE PROTECT, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {64, "BAD FILE/DIRECTORY NAME, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {76, "PATH NOT FOUND, <F10> CONTINUE, <esc> QUIT TO DOS"},
        {72, "System error 72 occured,  <F10> CONTINUE, <esc> QUIT TO DOS"},
        // Recoverable, but announced with the other legend.
        {27, "OUT OF PAPER,   <esc> Quit to DOS"},
        {53, "System error 53 occured,    <esc> Quit to DOS"},
        // Fatal.
        {61, "System error 61 occured,    <esc> Quit to DOS"},
        {5, "System error  5 occured,    <esc> Quit to DOS"},
    };
    for (const auto& [number, line] : lines) {
        EXPECT_EQ(shortrun::shortrun_error_line(number, false), line) << number;
        Trap t({f10, esc});
        FlakyStep step{number, 5};
        exit_status(t, step);
        EXPECT_EQ(t.line(), line) << number;
    }
    EXPECT_EQ(shortrun::shortrun_error_line(53, true),
              "Set up file not found or invalid.   <esc> Quit to DOS");
}

TEST(ShortrunTrap, DeviceErrorRepeatsOnF10AndRestoresTheRow) {
    const std::pair<std::string, int> schemes[] = {{"C", 15}, {"M", 7}};
    for (const auto& [scheme, foreground] : schemes) {
        // Ordinary keys are ignored; F10 redraws the frame line and repeats the step.
        Trap t({"x", std::string(1, pc::key::enter), f10}, "C", scheme);
        t.m.screen().color(14, 2);
        FlakyStep step{57, 1};
        t.trap.step(10, std::ref(step));
        EXPECT_EQ(step.runs, 2);
        EXPECT_EQ(t.action, 0.0f);
        EXPECT_EQ(t.m.backend->row25_at_waits.size(), 3u);
        EXPECT_EQ(t.m.backend->cell_25_1_at_waits.size(), 3u);
        const pc::Cell message = t.m.screen().cell(25, 3);
        EXPECT_EQ(message.fg, 10);  // the frame line is drawn in the message colours
        EXPECT_EQ(message.bg, 0);
        std::string frame(77, '\xCD');
        frame[45] = '\xCA';
        EXPECT_EQ(t.m.row(25).substr(2, 77), frame);
        EXPECT_EQ(t.m.screen().foreground(), foreground) << scheme;
    }
}

TEST(ShortrunTrap, TitleNamesTheHostReasonWhileTheTrapWaits) {
    const char* reason = "open /data/CTLDATA/CTL-LIB.A: Input/output error";
    {
        Trap t({"x", f10});
        FlakyStep step{57, 1, 0, reason};
        t.trap.step(10, std::ref(step));
        EXPECT_EQ(t.m.backend->title_at_waits,
                  (std::vector<std::string>{std::string("TALVEX: ") + reason,
                                            std::string("TALVEX: ") + reason}));
        EXPECT_EQ(t.m.backend->title, "TALVEX") << "F10 ends the wait";
    }
    {
        // The expected failure of a directory that exists shows nothing, in the title either.
        Trap t({});
        t.context = 1;
        FlakyStep step{75, 1, 0, reason};
        t.trap.step(10, std::ref(step));
        EXPECT_EQ(t.m.backend->title, "TALVEX");
        EXPECT_EQ(t.m.machine->report().carried_failure(), "");
    }
}

TEST(ShortrunTrap, EscOnARecoverableLineEndsTheProgramNormally) {
    Trap t({esc});
    FlakyStep step{71, 1};
    EXPECT_EQ(exit_status(t, step), 0);
    EXPECT_EQ(t.action, -1.0f);
    EXPECT_EQ(t.m.row(1), support::padded(""));  // the screen is cleared
}

TEST(ShortrunTrap, SystemErrorEndsAtAnyKey) {
    Trap t({"q"});
    FlakyStep step{61, 1};
    EXPECT_EQ(exit_status(t, step), 1);
    EXPECT_EQ(t.m.backend->row25_at_waits.size(), 1u);
    EXPECT_EQ(t.action, -1.0f);
}

TEST(ShortrunTrap, DirectoryCreationFailureGoesOnUnseen) {
    Trap t({});
    t.context = 1;
    FlakyStep step{75, 1};
    t.trap.step(10, std::ref(step));
    EXPECT_EQ(step.runs, 1);
    EXPECT_EQ(t.action, 2.0f);
    EXPECT_TRUE(t.m.backend->row25_at_waits.empty());
}

TEST(ShortrunTrap, SetupFileMessageThenTheRetryKnowsNoSetupFile) {
    // F10 on the set-up file line repeats the read with the context back at 0: a second
    // failure shows the plain line of its number.
    Trap t({f10, esc}, "");
    t.context = 2;
    FlakyStep step{62, 5};
    EXPECT_EQ(exit_status(t, step), 1);
    EXPECT_EQ(t.context, 0.0f);
    ASSERT_EQ(t.m.backend->row25_at_waits.size(), 2u);
    EXPECT_EQ(t.m.backend->row25_at_waits[0].substr(2, 53),
              "Set up file not found or invalid.   <esc> Quit to DOS");
    // The second line is written over the frame line that F10 drew.
    EXPECT_EQ(t.m.backend->row25_at_waits[1].substr(0, 48),
              "  System error 62 occured,    <esc> Quit to DOS\xCA");
    // Without a colour display nothing is coloured.
    EXPECT_EQ(t.m.screen().foreground(), 7);
}

}  // namespace
