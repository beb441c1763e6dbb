// Program starts through the machine's launcher, seen by the recording launcher of the tests:
// the machine counts the exec and command faults before any start, and a chained start hands
// over its block with the open random files.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/fake_machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

pc::Settings with_faults(const std::string& faults) {
    pc::Settings settings;
    settings.faults = faults;
    return settings;
}

// Turns the outcome of a start into a number: the failure's own number, or 0 when the recording
// launcher throws ProgramStarted to stand for a start that went through. A start that comes back
// normally fails the test and gives -1.
int start_failure(const std::function<void()>& start) {
    try {
        start();
    } catch (const pc::Failure& failure) {
        return failure.number();
    } catch (const support::ProgramStarted&) {
        return 0;
    }
    ADD_FAILURE() << "a start returned";
    return -1;
}

TEST(Launcher, InjectedExecFailureComesBeforeTheStart) {
    support::FakeMachine m({}, with_faults("exec=53@1"));
    m.launcher->installed = {"KX-ENT"};
    EXPECT_EQ(start_failure([&] { m.machine->start_fresh("KX-ENT"); }), 53);
    // An empty log shows that the launcher was not asked at all.
    EXPECT_TRUE(m.launcher->log.empty());
    EXPECT_EQ(start_failure([&] { m.machine->start_fresh("KX-ENT"); }), 0);
    // The injected fault is used up by now; this 53 comes from KX-OPER not being installed, and
    // the log below gains no entry for it.
    EXPECT_EQ(start_failure([&] { m.machine->start_fresh("KX-OPER"); }), 53);
    EXPECT_EQ(m.launcher->log, std::vector<std::string>{"fresh start KX-ENT"});
}

TEST(Launcher, ChainedStartHandsOverTheBlockAndTheOpenFiles) {
    auto old = fs::current_path();
    std::string dir = support::make_temp_dir();
    // CHAR.DAT is opened by a relative name, so the test works inside its own directory. The inner
    // block ends the machine's life before that directory is left and removed.
    fs::current_path(dir);
    {
        support::FakeMachine m({});
        m.launcher->installed = {"KX-ENT"};
        m.machine->disk().open_random(2, "CHAR.DAT", 40);
        pc::HandOff block;
        block.set("ProductName", "GEAR HOUSING");
        EXPECT_THROW(m.machine->start_chained("KX-ENT", block), support::ProgramStarted);
        EXPECT_EQ(m.launcher->log, std::vector<std::string>{"chained start KX-ENT"});
        ASSERT_TRUE(m.launcher->handed_over);
        ASSERT_NE(m.launcher->handed_over->find("ProductName"), nullptr);
        EXPECT_EQ(*m.launcher->handed_over->find("ProductName"), "GEAR HOUSING");
        ASSERT_EQ(m.launcher->handed_over->files.size(), 1u);
        // An entry holds the file number, the descriptor and the record length. The descriptor, at
        // index 1, can differ from run to run and is not compared.
        EXPECT_EQ(m.launcher->handed_over->files[0][0], 2);
        EXPECT_EQ(m.launcher->handed_over->files[0][2], 40);
    }
    fs::current_path(old);
    fs::remove_all(dir);
}

TEST(Launcher, CommandLineStatusAndItsFault) {
    support::FakeMachine m({}, with_faults("command=25@2"));
    m.launcher->command_status = 3;
    EXPECT_EQ(m.machine->run_command("PP PLOT.PLT PLOT.PP"), 3);
    EXPECT_EQ(start_failure([&] { m.machine->run_command("PP PLOT.PLT PLOT.PP"); }), 25);
    // The second command, stopped by the fault, is missing from the log.
    EXPECT_EQ(m.launcher->log, std::vector<std::string>{"command PP PLOT.PLT PLOT.PP"});
}

}  // namespace
