// The menu's item entry in-process: each item and F2 start their program afresh, seen through
// the recording launcher; an item out of range starts nothing and is asked for again.
#include <gtest/gtest.h>

#include "lifemenu.h"
#include "pc/keys.h"
#include "support/fake_machine.h"

namespace {

const std::string enter(1, pc::key::enter);

// The start that the keys lead to, or "" when the keys ran out first.
std::string start_after(std::vector<std::string> keys) {
    support::FakeMachine m(std::move(keys));
    m.launcher->installed = {"WEIBULL", "LIFEPLOT", "LIFEXCHG", "HUB-MAIN"};
    lifemenu::State state(*m.machine);
    try {
        lifemenu::item_entry(state);
    } catch (const support::ProgramStarted& started) {
        return started.start;
    } catch (const pc::ProgramExit&) {
    }
    return "";
}

TEST(MenuItems, EachItemStartsItsProgram) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"1", enter}, "fresh start WEIBULL"},
        {{"2", enter}, "fresh start LIFEPLOT"},
        {{"3", enter}, "fresh start LIFEXCHG"},
        {{pc::extended(pc::key::f2)}, "fresh start HUB-MAIN"},
        {{"4", enter, "2", enter}, "fresh start LIFEPLOT"},
        {{"0", enter}, ""},
    };
    for (const auto& [keys, start] : cases) EXPECT_EQ(start_after(keys), start) << keys[0];
}

}  // namespace
