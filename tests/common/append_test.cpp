// Many records appended to a file of a database with a few written in place, all or nothing:
// the journal holds the old lengths and the old bytes of the records written in place (and of
// a part of a record at the end) only; a failure at any write, in any batch, or a refusal
// leaves every file with its old bytes; a file the append made goes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "pc/disk.h"
#include "pc/error.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/run_program.h"
#include "tvx/journal.h"

namespace {

namespace fs = std::filesystem;

constexpr int study_length = 1000;  // a batch of 256 KiB holds 262 of them
constexpr int library_length = 10;

std::string hex(const char* byte, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += byte;
    return out;
}

class AppendTest : public ::testing::Test {
  protected:
    const std::string dir = support::make_temp_dir() + "/";
    void TearDown() override { fs::remove_all(dir); }

    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "TALVEX.LCK")
                all[e.path().filename().string()] = support::read_file(e.path().string());
        return all;
    }
    static tvx::Bytes record(int length, std::uint8_t fill) {
        return tvx::Bytes(static_cast<std::size_t>(length), fill);
    }
    // 600 records behind the study's old end and the library's record 2 written in place.
    void append(pc::Faults& faults, std::size_t records = 600) const {
        const pc::Settings settings;
        pc::Disk disk(settings, faults);
        tvx::Append study(disk, dir, {"STUDY", study_length},
                          {{"LIB", library_length, 2, record(library_length, 'N')}});
        for (std::size_t k = 0; k < records; ++k)
            study.add(record(study_length, static_cast<std::uint8_t>('a' + k % 26)));
        study.done();
    }
};

TEST_F(AppendTest, TheJournalHoldsTheOldLengthsAndTheRecordsWrittenInPlaceOnly) {
    // Two records and a half of the study: the half is written over by the first new record.
    support::write_file(dir + "STUDY", std::string(2500, 'S'));
    support::write_file(dir + "LIB", std::string(30, 'L'));
    {
        pc::Faults faults;
        const pc::Settings settings;
        pc::Disk disk(settings, faults);
        tvx::Append study(disk, dir, {"STUDY", study_length},
                          {{"LIB", library_length, 2, record(library_length, 'N')}});
        EXPECT_EQ(study.old_records(), 2);
        for (int k = 0; k < 300; ++k) study.add(record(study_length, 'x'));
        // The part record is read as far as it is there (zero bytes behind).
        const std::string part = hex("53", 500) + hex("00", 500);
        EXPECT_EQ(support::read_file(dir + "TALVEX.JNL"),
                  "TALVEX JOURNAL 1\r\nFILE 1000 2500 STUDY\r\nFILE 10 30 LIB\r\n"
                  "RECORD 1 3 " +
                      part + "\r\nRECORD 2 2 " + hex("4C", 10) + "\r\nEND 4\r\n");
        study.done();
    }
    EXPECT_EQ(support::read_file(dir + "STUDY"), std::string(2000, 'S') + std::string(300000, 'x'));
    EXPECT_EQ(support::read_file(dir + "LIB"),
              std::string(10, 'L') + "NNNNNNNNNN" + std::string(10, 'L'));
    EXPECT_FALSE(fs::exists(dir + "TALVEX.JNL"));
}

// A failure at any write (of the journal, of any batch of records, of the record in place)
// leaves both files with their old bytes and no journal; otherwise the append lands whole.
TEST_F(AppendTest, AFailureAtAnyWriteLeavesTheOldBytes) {
    support::write_file(dir + "STUDY", std::string(2000, 'S'));
    support::write_file(dir + "LIB", std::string(30, 'L'));
    const auto before = files();
    pc::Faults none;
    append(none);
    const auto after = files();
    int failures = 0;
    for (int n = 1; n < 700; n += n < 10 ? 1 : 23) {
        SCOPED_TRACE(n);
        fs::remove(dir + "STUDY");
        fs::remove(dir + "LIB");
        for (const auto& [name, bytes] : before) support::write_file(dir + name, bytes);
        pc::Faults faults = pc::Faults::parse("write=61@" + std::to_string(n));
        try {
            append(faults);
            EXPECT_EQ(files(), after);
        } catch (const pc::Failure& f) {
            ++failures;
            EXPECT_EQ(f.number(), 61);
            EXPECT_EQ(files(), before);
        }
    }
    EXPECT_GT(failures, 20);  // the failures fell inside the append, batches included
}

// An append left without `done` (a refused record) takes back what it wrote, and a file that
// did not exist before is removed again.
TEST_F(AppendTest, AnUndoneAppendRemovesTheFileItMade) {
    support::write_file(dir + "LIB", std::string(30, 'L'));
    pc::Faults faults;
    const pc::Settings settings;
    pc::Disk disk(settings, faults);
    {
        tvx::Append study(disk, dir, {"STUDY", study_length},
                          {{"LIB", library_length, 2, record(library_length, 'N')}});
        EXPECT_EQ(study.old_records(), 0);
        for (int k = 0; k < 300; ++k) study.add(record(study_length, 'x'));
        EXPECT_TRUE(fs::exists(dir + "STUDY"));
    }
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"LIB", std::string(30, 'L')}}));
}

}  // namespace
