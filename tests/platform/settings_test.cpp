/*
 * Tests how environment variables become a pc::Settings, by setting them in the test process
 * itself and calling settings_from_environment. One test feeds it values that must be refused with
 * an error naming the variable; the other checks accepted values and the defaults for unset ones.
 * The fixture clears the listed variables before and after each test, so neither the caller's
 * environment nor an earlier test supplies them.
 */
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "pc/settings.h"

namespace {

const char* const all_settings[] = {
    "TALVEX_DISPLAY", "TALVEX_SCREEN",  "TALVEX_PRINTER", "TALVEX_PATH",    "TALVEX_CLOCK",
    "TALVEX_FAULTS",  "TALVEX_HANDOFF", "TALVEX_LOCKS",   "TALVEX_DRIVE_C", "TALVEX_PRINT_COLOURS"};

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : all_settings) unsetenv(name);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(SettingsTest, BadValueNamesTheSetting) {
    // The dates fail for different reasons: some have the wrong form, while 02-30-2024 and
    // 04-31-2026 name days that do not exist. 02-29-2026 fails because 2026 is no leap year;
    // 02-29-2024 is accepted in the next test.
    const std::pair<const char*, const char*> cases[] = {
        {"TALVEX_DISPLAY", "curses"},
        {"TALVEX_CLOCK", "2026-01-02 10:20:30"},
        {"TALVEX_CLOCK", "13-01-2026 10:20:30"},
        {"TALVEX_CLOCK", "01-02-2026 24:00:00"},
        {"TALVEX_CLOCK", "01-02-2026 10:20"},
        {"TALVEX_CLOCK", "02-30-2024 10:20:30"},
        {"TALVEX_CLOCK", "02-29-2026 10:20:30"},
        {"TALVEX_CLOCK", "04-31-2026 10:20:30"},
        {"TALVEX_FAULTS", "write=x"},
        {"TALVEX_PRINTER", "|"},
        {"TALVEX_PATH", ":::"},
        {"TALVEX_LOCKS", "256"},
        {"TALVEX_PRINT_COLOURS", "colour"},
        {"TALVEX_PRINT_COLOURS", "Paper"},
    };
    for (const auto& [name, value] : cases) {
        setenv(name, value, 1);
        try {
            pc::settings_from_environment("/bin");
            ADD_FAILURE() << name << "=" << value << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        unsetenv(name);
    }
}

TEST_F(SettingsTest, ValuesAndDefaults) {
    setenv("TALVEX_DISPLAY", "headless", 1);
    setenv("TALVEX_CLOCK", "12-31-1999 23:59:58", 1);
    setenv("TALVEX_DRIVE_C", "/data/c", 1);
    setenv("TALVEX_LOCKS", "64", 1);
    setenv("PATH", "/usr/bin:/bin", 1);
    auto s = pc::settings_from_environment("/opt/talvex");
    EXPECT_EQ(s.display, pc::DisplayKind::headless);
    EXPECT_EQ(s.clock.value(), "12-31-1999 23:59:58");
    // Index 2 is drive C, counting from A at 0.
    EXPECT_EQ(s.drives[2], "/data/c");
    EXPECT_TRUE(s.drives[0].empty());
    EXPECT_EQ(s.locks, 64);
    EXPECT_EQ(s.path, (std::vector<std::string>{"/opt/talvex", "/usr/bin", "/bin"}));
    EXPECT_TRUE(s.handoff.empty());
    EXPECT_EQ(s.print_colours, pc::PngColours::paper);

    setenv("TALVEX_PRINT_COLOURS", "screen", 1);
    EXPECT_EQ(pc::settings_from_environment("/").print_colours, pc::PngColours::screen);
    setenv("TALVEX_PRINT_COLOURS", "paper", 1);
    EXPECT_EQ(pc::settings_from_environment("/").print_colours, pc::PngColours::paper);

    setenv("TALVEX_CLOCK", "02-29-2024 00:00:00", 1);
    EXPECT_EQ(pc::settings_from_environment("/").clock.value(), "02-29-2024 00:00:00");

    // The empty entry between the colons is dropped, and the folder passed in is not put in front
    // as it is with PATH.
    setenv("TALVEX_PATH", "/a::/b", 1);
    EXPECT_EQ(pc::settings_from_environment("/opt/talvex").path,
              (std::vector<std::string>{"/a", "/b"}));
}

}  // namespace
