#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "pc/disk.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/run_program.h"

namespace {

TEST(Faults, BadEntriesAreRefusedNamingTheSetting) {
    for (const char* spec : {"write", "write=", "write=abc", "write=61@", "write=61@0", "write=0",
                             "flush=61", "write=61@3x", "write=61,,read"}) {
        try {
            pc::Faults::parse(spec);
            ADD_FAILURE() << spec << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("TALVEX_FAULTS"), std::string::npos) << spec;
        }
    }
}

TEST(Faults, FailExactlyTheNthOperationOfItsKind) {
    auto faults = pc::Faults::parse("write=61@3,print=27");
    faults.count(pc::FaultOp::write);
    faults.count(pc::FaultOp::read);
    faults.count(pc::FaultOp::write);
    EXPECT_PC_FAILURE(faults.count(pc::FaultOp::write), 61);
    faults.count(pc::FaultOp::write);
    EXPECT_PC_FAILURE(faults.count(pc::FaultOp::print), 27);
    EXPECT_PC_FAILURE(faults.count(pc::FaultOp::print), 27);
}

// An injected failure leaves the file as a real one would: nothing of that write is on disk.
TEST(Faults, FailedRecordWriteLeavesTheFileUnchanged) {
    std::string dir = support::make_temp_dir();
    pc::Settings settings;
    auto faults = pc::Faults::parse("write=61@2,open=53@3");
    pc::Disk disk(settings, faults);
    auto& file = disk.open_random(1, dir + "/DATA.DAT", 4);
    const std::uint8_t rec[] = {1, 2, 3, 4};
    file.write(1, rec);
    EXPECT_PC_FAILURE(file.write(2, rec), 61);
    EXPECT_EQ(file.record_count(), 1);
    file.write(2, rec);
    EXPECT_EQ(file.record_count(), 2);

    auto& out = disk.open_output(2, dir + "/OUT.TXT");
    out.write_line("one");
    disk.close(2);
    EXPECT_PC_FAILURE(disk.open_input(2, dir + "/OUT.TXT"), 53);  // third open
    EXPECT_EQ(disk.open_input(2, dir + "/OUT.TXT").read_line(), "one");
    std::filesystem::remove_all(dir);
}

}  // namespace
