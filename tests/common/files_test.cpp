// The database and configuration files through the platform's disk: byte-exact files on disk,
// the configuration files' failures, and a device failure repeated through the trap.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "pc/keyboard.h"
#include "support/fake_machine.h"
#include "support/run_program.h"
#include "tvx/quality_db.h"
#include "tvx/trap.h"
#include "tvx/wbl_cnf.h"
#include "tvx/weibull_db.h"

namespace {

namespace fs = std::filesystem;
using support::FakeMachine;
using support::padded;

// Each test runs in a fresh directory: the programs' files are relative to it.
class InTempDir : public ::testing::Test {
  protected:
    // The working directory belongs to the whole process, so these tests cannot run side by side
    // in threads of one process.
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = support::make_temp_dir();
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leave the directory before deleting it: otherwise the process would stand in a removed
        // directory and the next SetUp could not ask for its current path.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static std::string file(const std::string& name) { return support::read_file(name); }
    static void write(const std::string& name, const std::string& bytes) {
        support::write_file(name, bytes);
    }

  private:
    fs::path old_;
    std::string dir_;
};

// Runs f and gives the number of the pc::Failure it throws, or 0 when it returns normally. An
// exception of another type passes through to the test.
int number_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const pc::Failure& failure) {
        return failure.number();
    }
    return 0;
}

using QualityFiles = InTempDir;

TEST_F(QualityFiles, EmptyVolumeLabelFileBecomesTenBlankRecords) {
    FakeMachine m({});
    // The directory is all that exists at first; reading the label creates the file and fills it.
    fs::create_directory("CTLDATA");
    tvx::QualityPaths paths{"", "CTL", 'J'};
    EXPECT_EQ(tvx::read_volume_label(m.machine->disk(), 1, paths), std::string(20, ' '));
    EXPECT_EQ(file("CTLDATA/Vol-LBL"), std::string(200, ' '));

    std::string labels = file("CTLDATA/Vol-LBL");
    // Labels are 20 bytes each and Volume picks one by its letter: A starts at byte 0, J at 9 * 20
    // = 180. Each replacement is as long as what it replaces, so the file stays at 200 bytes.
    labels.replace(0, 7, "GAUGES ");
    labels.replace(180, 9, "LAST ONE ");
    write("CTLDATA/Vol-LBL", labels);
    paths.Volume = 'A';
    EXPECT_EQ(tvx::read_volume_label(m.machine->disk(), 1, paths), padded("GAUGES", 20));
    paths.Volume = 'J';
    EXPECT_EQ(tvx::read_volume_label(m.machine->disk(), 1, paths), padded("LAST ONE", 20));
    EXPECT_EQ(file("CTLDATA/Vol-LBL").size(), 200u) << "a filled file is not written";
}

TEST_F(QualityFiles, StudyOfThreeCharacteristicsCountsAndAppendsSamples) {
    FakeMachine m({});
    fs::create_directories("CTLDATA/A");
    tvx::QualityPaths paths{"", "CTL", 'A'};
    // 26 records of 125 bytes are one leading record and 25 samples, so sample n sits in record n
    // + 1 and the appended sample 26 becomes record 27.
    write("CTLDATA/A/CTL-7.3", std::string(125 * 26, ' '));
    pc::Disk& disk = m.machine->disk();
    const int length = tvx::quality_study_record_length(3);
    ASSERT_EQ(length, 125);
    pc::RecordFile& study = disk.open_random(2, paths.study_file(7, 3), length);
    EXPECT_EQ(tvx::sample_count(study), 25);
    EXPECT_FALSE(tvx::study_deleted(study));

    tvx::SampleRecord s;
    s.Date = "01-02-2026";
    s.blocks.assign(3, tvx::CharacteristicBlock{'T', {4.25f, 0, 0, 0, 0, 0}});
    tvx::append_sample(study, s, 3, 1);
    EXPECT_EQ(tvx::sample_count(study), 26);
    tvx::SampleRecord back = tvx::read_sample(study, 26, 3, 1);
    EXPECT_EQ(back.Date, "01-02-2026");
    EXPECT_EQ(back.blocks[2].Measurement[0], 4.25f);
    // Closed first, so that the size is taken when nothing is left to be written.
    disk.close(2);
    EXPECT_EQ(file("CTLDATA/A/CTL-7.3").size(), 125u * 27);

    // A study file whose sample 1 is marked deleted; an absent study has no samples.
    std::string deleted(125 * 2, ' ');
    // Byte 125 is the start of record 2, where sample 1 is stored.
    deleted.replace(125, 3, "DLT");
    write("CTLDATA/A/CTL-7.4", deleted);
    EXPECT_TRUE(tvx::study_deleted(disk.open_random(3, paths.study_file(7, 4), length)));
    // A study that is not on disk opens as a file of no records; the count is then 0, not 0 - 1.
    EXPECT_EQ(tvx::sample_count(disk.open_random(4, paths.study_file(7, 5), length)), 0);
    disk.close_all();
}

TEST_F(QualityFiles, SetupFileItemsAndFailures) {
    FakeMachine m({});
    pc::Disk& disk = m.machine->disk();
    EXPECT_EQ(number_of([&] { tvx::read_sp_dat(disk); }), 53);
    // Commas and line ends both separate items, so these two lines hold three of the four items
    // needed and the read fails with 62, unlike the 53 of a missing file. The backslash before the
    // closing quote is an ordinary character.
    write("SP.DAT", "\"C:\\Q\\\",C\r\nM\r\n");
    EXPECT_EQ(number_of([&] { tvx::read_sp_dat(disk); }), 62);
    write("SP.DAT", "\"C:\\Q\\\",C\r\nM\r\nX\r\n");
    tvx::SetupFile s = tvx::read_sp_dat(disk);
    EXPECT_EQ(s.DataPath, "C:\\Q\\");
    EXPECT_EQ(s.DisplayType, "C");
    EXPECT_EQ(s.ColourScheme, "M");
    EXPECT_EQ(s.Unused, "X");
    // The file was closed after the failure too: it can be read again as file 1.
    EXPECT_NO_THROW(tvx::read_sp_dat(disk));
}

using WeibullFiles = InTempDir;

TEST_F(WeibullFiles, CurrentLayoutStudyOfFortyOneValuesOnDisk) {
    FakeMachine m({});
    pc::Disk& disk = m.machine->disk();
    tvx::StudyValues v;
    // 41 is one more than the 40 values a page holds, so the last value forces a second page.
    for (int i = 1; i <= 41; ++i) v.TestValue.push_back(static_cast<float>(i));
    v.ValueState = std::string(40, 'F') + "C";
    pc::RecordFile& file = disk.open_random(1, tvx::study_file_name("", 3, 2), 240);
    tvx::write_study(file, v, tvx::Layout::current);
    EXPECT_EQ(file.record_count(), 4);  // record 1 untouched, record 2, two value pages
    tvx::StudyValues back = tvx::read_study(file, tvx::Layout::current);
    disk.close(1);
    EXPECT_EQ(back.TestValue, v.TestValue);
    EXPECT_EQ(back.ValueState, v.ValueState);
    // The local record file hides the fixture's file(), hence this->.
    const std::string bytes = this->file("W-3-2");
    ASSERT_EQ(bytes.size(), 960u);
    // Byte 38 of record 2 starts the count, low byte first: 0x29 is 41. The explicit length keeps
    // the zero byte, at which a plain literal would be cut off.
    EXPECT_EQ(bytes.substr(240 + 38, 3), std::string("\x29\x00 ", 3));
    // Record 4 starts at 3 * 240 = 720; its first 160 bytes are room for 40 values of 4 bytes, and
    // the state characters follow.
    EXPECT_EQ(bytes[720 + 160], 'C');  // value 41: the first slot of page 2
}

TEST_F(WeibullFiles, OlderLayoutValuesInRecordTwoAndAnEmptyStudy) {
    FakeMachine m({});
    pc::Disk& disk = m.machine->disk();
    tvx::StudyValues v;
    v.TestValue = {100.0f, 250.0f};
    v.ValueState = "FC";
    pc::RecordFile& file = disk.open_random(1, "W-1-1", 240);
    tvx::write_study(file, v, tvx::Layout::older);
    // In this layout the two values fit into record 2 itself, so no page is added; the read below
    // names the same layout.
    EXPECT_EQ(file.record_count(), 2);
    EXPECT_EQ(tvx::read_study(file, tvx::Layout::older).TestValue, v.TestValue);
    pc::RecordFile& empty = disk.open_random(2, "W-1-2", 240);
    EXPECT_TRUE(tvx::read_study(empty, tvx::Layout::current).TestValue.empty());
    disk.close_all();
    EXPECT_EQ(fs::file_size("W-1-2"), 0u) << "reading writes nothing";
}

TEST_F(WeibullFiles, LibraryPartCountIsClampedToTheRecordsThere) {
    FakeMachine m({});
    pc::Disk& disk = m.machine->disk();
    // The header claims 500 parts, but the file gets two records, the header and one part. The
    // usable count is the smaller of 500 and 2 - 1, which keeps a loop over the parts from running
    // past the end.
    tvx::Bytes header = tvx::encode_library_header({500, 'T'});
    tvx::PartRecord part;
    part.PartNumber = "GEAR";
    part.PartStudyCount = 1;
    part.studies = {{"02-03-2026", 12}};
    pc::RecordFile& library = disk.open_random(1, tvx::library_file_name(""), 150);
    library.write(1, header);
    library.write(2, tvx::encode_part(part, tvx::Layout::current));
    tvx::LibraryHeader h = tvx::read_library_header(library);
    EXPECT_EQ(h.PartCount, 500);
    EXPECT_EQ(tvx::usable_part_count(h, library.record_count()), 1);
    EXPECT_EQ(tvx::read_part(library, 1, h.layout()).studies.at(0).StudySize, 12);
    // A negative count and a file without even a header both give 0, not a negative number.
    EXPECT_EQ(tvx::usable_part_count({-3, 'T'}, 5), 0);
    EXPECT_EQ(tvx::usable_part_count({3, 'T'}, 0), 0);
    disk.close_all();
    EXPECT_EQ(fs::file_size("LIBRARY.W"), 300u);
}

using ConfigFile = InTempDir;

TEST_F(ConfigFile, WrittenAsOneQuotedLineAndReadBack) {
    FakeMachine m({});
    tvx::write_wbl_cnf(*m.machine, {"C:\\WDATA\\", "C", "RELIABILITY, TESTS"});
    EXPECT_EQ(file("WBL.CNF"), "\"C:\\WDATA\\\",\"C\",\"RELIABILITY, TESTS\"\r\n");
    tvx::WeibullConfig c = tvx::read_wbl_cnf(*m.machine);
    EXPECT_EQ(c.DataPath, "C:\\WDATA\\");
    EXPECT_EQ(c.DisplayType, "C");
    EXPECT_EQ(c.HeadingText, "RELIABILITY, TESTS");

    // Items may also come one to a line without quotes; blanks around an unquoted item are
    // dropped, and no backslash is added to the path.
    write("WBL.CNF", "A:\r\nH\r\n  LAB  \r\n");  // three lines, unquoted
    c = tvx::read_wbl_cnf(*m.machine);
    EXPECT_EQ(c.DataPath, "A:");
    EXPECT_EQ(c.HeadingText, "LAB");
}

TEST_F(ConfigFile, MissingOrShortFileFailsThroughTheFatalLine) {
    // The missing file has to come first, because the second case leaves WBL.CNF in the directory.
    const std::pair<const char*, int> cases[] = {{nullptr, 53}, {"\"C:\\\",\"C\"\r\n", 62}};
    for (const auto& [content, number] : cases) {
        if (content != nullptr) write("WBL.CNF", content);
        // The key x answers the wait at the error line, after which the trap ends the program
        // instead of running the step again.
        FakeMachine m({"x"});
        tvx::LifeTrap trap(*m.machine);
        EXPECT_THROW(trap.step(120, [&] { tvx::read_wbl_cnf(*m.machine); }), pc::ProgramExit);
        EXPECT_EQ(m.backend->row25_at_waits.back(), padded(tvx::system_error_line(number, 120)));
    }
}

TEST_F(ConfigFile, InjectedDeviceFailureIsRepeatedAfterF10) {
    write("WBL.CNF", "\"\",\"H\",\"HEAD\"\r\n");
    pc::Settings settings;
    settings.faults = "read=71@2";  // the second item read fails once
    FakeMachine m({pc::extended(pc::key::f10)}, settings);
    tvx::LifeTrap trap(*m.machine);
    tvx::WeibullConfig c;
    // The trap has nothing but the whole step to repeat, so the lambda starts reading from the
    // first item again. c is assigned after a read has completed, so nothing of the broken attempt
    // reaches it.
    trap.step(120, [&] { c = tvx::read_wbl_cnf(*m.machine); });
    EXPECT_EQ(m.backend->row25_at_waits.front(), padded("DISK NOT READY, CORRECT AND PRESS <F10>"));
    EXPECT_EQ(c.DisplayType, "H");
    EXPECT_EQ(c.HeadingText, "HEAD");
}

TEST_F(ConfigFile, FailedWriteKeepsTheOldFile) {
    const std::string old = "\"C:\\OLD\\\",\"C\",\"HEAD\"\r\n";
    write("WBL.CNF", old);
    pc::Settings settings;
    settings.faults = "write=61@1";  // the disk is full when the line is written
    FakeMachine m({}, settings);
    EXPECT_EQ(number_of([&] { tvx::write_wbl_cnf(*m.machine, {"D:\\", "C", "HEAD"}); }), 61);
    EXPECT_EQ(file("WBL.CNF"), old);
    // One directory entry means that no partly written file was left beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

// A link planted where the old scratch name was, or where the new file is to go, is never
// written through: the file it points to keeps its bytes and WBL.CNF becomes an ordinary file.
TEST_F(ConfigFile, PlantedLinksAreNeverWrittenThrough) {
    write("victim", "KEEP");
    fs::create_symlink("victim", "WBL.$$$");
    fs::create_symlink("victim", "WBL.CNF");
    FakeMachine m({});
    tvx::write_wbl_cnf(*m.machine, {"D:\\", "C", "HEAD"});
    EXPECT_EQ(file("victim"), "KEEP");
    // Asked of the name itself, because reading the file would follow a link and could not show
    // the difference.
    EXPECT_FALSE(fs::is_symlink("WBL.CNF"));
    EXPECT_EQ(file("WBL.CNF"), "\"D:\\\",\"C\",\"HEAD\"\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);
}

TEST_F(ConfigFile, AFailedRenameLeavesNoScratchFile) {
    // A directory under the target name makes the final rename fail. The test accepts any failure
    // number, and the one entry left must be the directory itself.
    fs::create_directory("WBL.CNF");
    FakeMachine m({});
    EXPECT_NE(number_of([&] { tvx::write_wbl_cnf(*m.machine, {"D:\\", "C", "HEAD"}); }), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(ConfigScreen, DisplayTypesPrepareTheScreen) {
    FakeMachine m({});
    tvx::prepare_screen(*m.machine, tvx::decode_display("C"));
    EXPECT_EQ(m.screen().mode(), pc::Mode::text80);
    EXPECT_EQ(m.screen().border(), 8);
    EXPECT_FALSE(m.screen().cursor_visible());
    // The printed cell shows which attributes prepare_screen left in force for later output.
    m.screen().print("X");
    EXPECT_EQ(m.screen().cell(1, 1), (pc::Cell{'X', 7, 1}));
    tvx::prepare_screen(*m.machine, tvx::decode_display("H"));
    EXPECT_EQ(m.screen().mode(), pc::Mode::herc720);
    EXPECT_FALSE(m.screen().cursor_visible());
    EXPECT_EQ(tvx::cell_size(tvx::decode_display("C")).width, 8);
    EXPECT_EQ(tvx::cell_size(tvx::decode_display("C")).height, 8);
    EXPECT_EQ(tvx::cell_size(tvx::decode_display("H")).width, 9);
    EXPECT_EQ(tvx::cell_size(tvx::decode_display("H")).height, 14);
    EXPECT_EQ(tvx::cell_size(tvx::decode_display("X")).height,
              14);  // any other type is drawn as "H"
}

}  // namespace
