/*
 * Checks the failures that can be injected into disk operations with entries such as write=61@3,
 * meaning that the third write fails with error 61. The first tests cover parsing and counting on
 * pc::Faults alone, the later ones run real operations through a pc::Disk built with it. Counts
 * are kept per kind of operation and last as long as the Faults object, so each test or case
 * parses its own. An injected failure has to leave the files exactly as they were.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "pc/disk.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Every entry below `dir` with its bytes ("<dir>" for a directory).
std::map<std::string, std::string> snapshot(const std::string& dir) {
    // A map compares by path and content, so one == shows a file that was added, removed or
    // changed.
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        entries[e.path().string()] =
            e.is_directory() ? "<dir>" : support::read_file(e.path().string());
    return entries;
}

TEST(Faults, BadEntriesAreRefusedNamingTheSetting) {
    // Counting starts at 1, so @0 is refused, as are error number 0, unknown kinds and trailing
    // text. In the last entry the valid first part does not save the rest.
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
    // The read in between does not advance the write count, and the failed third write counts as
    // well, so the fourth works. Without @n the first operation already fails, and so does the
    // next.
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
    // Writes and opens count separately: the second write fails, while the third open is the one
    // after DATA.DAT and the output file.
    auto faults = pc::Faults::parse("write=61@2,open=53@3");
    pc::Disk disk(settings, faults);
    auto& file = disk.open_random(1, dir + "/DATA.DAT", 4);
    const std::uint8_t rec[] = {1, 2, 3, 4};
    file.write(1, rec);
    EXPECT_PC_FAILURE(file.write(2, rec), 61);
    // The count still being 1 shows that the failed write did not lengthen the file. The same
    // write then succeeds as the third.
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

// Each operation of the disk counts for its kind: the first one of a kind works, the second
// fails with the injected number and leaves the disk as it was.
TEST(Faults, EveryDiskOperationCountsForItsKind) {
    using Act = std::function<void(pc::Disk&, const std::string& dir, int k)>;
    const std::uint8_t rec[] = {9, 9, 9, 9};
    // Each act runs with k = 1, which must work, and k = 2, which must fail. In the open cases k
    // is also the file number, so the second open cannot fail merely because the number is in use.
    const struct {
        const char* name;
        const char* fault;
        Act act;
    } cases[] = {
        {"record file open", "open=57@2",
         [](pc::Disk& d, const std::string& dir, int k) { d.open_random(k, dir + "/NEW.DAT", 4); }},
        {"text input open", "open=57@2",
         [](pc::Disk& d, const std::string& dir, int k) { d.open_input(k, dir + "/IN.TXT"); }},
        {"text output open", "open=57@2",
         [](pc::Disk& d, const std::string& dir, int k) { d.open_output(k, dir + "/IN.TXT"); }},
        {"text append open", "open=57@2",
         [](pc::Disk& d, const std::string& dir, int k) { d.open_append(k, dir + "/IN.TXT"); }},
        {"record read", "read=57@2",
         [](pc::Disk& d, const std::string& dir, int k) {
             // The file is opened in the first round only and stays open for the second. The open
             // counts as an open, so it does not use up the read count.
             if (k == 1) d.open_random(1, dir + "/DATA.DAT", 4);
             d.random(1).read(k);
         }},
        {"text item", "read=57@2",
         [](pc::Disk& d, const std::string& dir, int k) {
             if (k == 1) d.open_input(1, dir + "/IN.TXT");
             d.input(1).read_item();
         }},
        {"text line", "read=57@2",
         [](pc::Disk& d, const std::string& dir, int k) {
             if (k == 1) d.open_input(1, dir + "/IN.TXT");
             d.input(1).read_line();
         }},
        {"text character", "read=57@2",
         [](pc::Disk& d, const std::string& dir, int k) {
             if (k == 1) d.open_input(1, dir + "/IN.TXT");
             d.input(1).read_char();
         }},
        {"record write", "write=57@2",
         [&rec](pc::Disk& d, const std::string& dir, int k) {
             if (k == 1) d.open_random(1, dir + "/DATA.DAT", 4);
             // Round 1 overwrites record 2 of the 8-byte file. Round 2 aims at record 3, so a
             // write that got through would show as a longer file.
             d.random(1).write(k + 1, rec);
         }},
        {"text line written", "write=57@2",
         [](pc::Disk& d, const std::string& dir, int k) {
             if (k == 1) d.open_append(1, dir + "/IN.TXT");
             d.output(1).write_line("more");
         }},
        {"make directory", "mkdir=57@2",
         [](pc::Disk& d, const std::string& dir, int k) {
             d.make_dir(dir + "\\NEW" + std::to_string(k));
         }},
        {"remove directory", "rmdir=57@2",
         [](pc::Disk& d, const std::string& dir, int k) {
             // Both directories are prepared beforehand, so without the injected fault the second
             // removal would succeed too.
             d.remove_dir(dir + "/EMPTY" + std::to_string(k));
         }},
        {"delete", "delete=57@2",
         [](pc::Disk& d, const std::string& dir, int k) {
             d.remove(dir + "/GONE" + std::to_string(k) + ".TXT");
         }},
    };
    for (const auto& c : cases) {
        // Names the case in failures reported by EXPECT_PC_FAILURE, which takes no message of its
        // own.
        SCOPED_TRACE(c.name);
        const std::string dir = support::make_temp_dir();
        support::write_file(dir + "/DATA.DAT", "ABCDEFGH");
        // Holds more than two items, lines' worth of characters and two lines, so a second read
        // does not run into the end of the file, which would be 62 instead of 57.
        support::write_file(dir + "/IN.TXT", "a,b\r\nline\r\n");
        support::write_file(dir + "/GONE1.TXT", "x");
        support::write_file(dir + "/GONE2.TXT", "y");
        fs::create_directory(dir + "/EMPTY1");
        fs::create_directory(dir + "/EMPTY2");
        pc::Settings settings;
        auto faults = pc::Faults::parse(c.fault);
        {
            pc::Disk disk(settings, faults);
            EXPECT_NO_THROW(c.act(disk, dir, 1)) << c.name;
            // Taken after the first round, so that its effects belong to the state the failed
            // second round must preserve.
            const auto before = snapshot(dir);
            EXPECT_PC_FAILURE(c.act(disk, dir, 2), 57);
            EXPECT_EQ(snapshot(dir), before) << c.name;
        }
        fs::remove_all(dir);
    }
}

}  // namespace
