#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "pc/disk.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/read_only_folder.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own directory and disk. The disk is declared after settings and faults
// because it is built from them, and it sees later changes to settings, which the test of names
// differing in case relies on. TearDown runs before the members are destroyed, so the directory
// may go while files are still open.
class DiskTest : public ::testing::Test {
  protected:
    std::string dir = support::make_temp_dir();
    pc::Settings settings;
    pc::Faults faults;
    pc::Disk disk{settings, faults};
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const std::string& name) { return dir + "/" + name; }
};

TEST_F(DiskTest, RecordFileCreatesCountsAndReadsZerosPastTheEnd) {
    auto& file = disk.open_random(1, at("LIB.DAT"), 4);
    EXPECT_TRUE(fs::exists(at("LIB.DAT")));
    EXPECT_EQ(file.record_count(), 0);
    const std::uint8_t two[] = {7, 8};
    file.write(2, two);  // padded to a whole record; record 1 becomes zero bytes
    // Record 2 of length 4 fills bytes 4 to 7. The explicit length of 8 is needed because the text
    // holds zero bytes.
    EXPECT_EQ(support::read_file(at("LIB.DAT")), std::string("\0\0\0\0\x07\x08\0\0", 8));
    EXPECT_EQ(file.read(2), (std::vector<std::uint8_t>{7, 8, 0, 0}));
    EXPECT_EQ(file.read(9), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Records are numbered from 1, so 0 is refused, while a number past the end reads as zeros.
    EXPECT_PC_FAILURE(file.read(0), 63);
    disk.close(1);

    support::write_file(at("ODD.DAT"), "abcdefghij");  // two whole records and a part
    auto& odd = disk.open_random(1, at("ODD.DAT"), 4);
    // Ten bytes make 10 / 4 = 2 whole records. The two left over are not counted but can be read
    // as record 3, filled up with zeros.
    EXPECT_EQ(odd.record_count(), 2);
    EXPECT_EQ(odd.read(3), (std::vector<std::uint8_t>{'i', 'j', 0, 0}));
}

// A number already in use gives 55, one open as another kind of file 54, and one out of range,
// here 16, gives 52. The refused opens leave no entry behind, so one file is listed, with its
// number first and its record length third.
TEST_F(DiskTest, FileNumbers) {
    disk.open_random(3, at("A.DAT"), 8);
    EXPECT_PC_FAILURE(disk.open_random(3, at("B.DAT"), 8), 55);
    EXPECT_PC_FAILURE(disk.input(3), 54);
    EXPECT_PC_FAILURE(disk.open_random(16, at("B.DAT"), 8), 52);
    auto open = disk.open_random_files();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0][0], 3);
    EXPECT_EQ(open[0][2], 8);
    disk.close_all();
    EXPECT_TRUE(disk.open_random_files().empty());
}

// The whole content of a file and the items that reading it to the end must give, in order.
struct ItemCase {
    const char* text;
    std::vector<std::string> items;
};

TEST_F(DiskTest, TextItemsFollowTheInputRules) {
    // Commas and line ends separate items, and CR LF counts as one separator. Blanks around a bare
    // item are dropped, while quotes keep blanks and commas, and text between the closing quote
    // and the next separator is skipped. Two commas in a row give an empty item, and byte 0x1A
    // ends the file.
    const ItemCase cases[] = {
        {"1,2\r\n3\r\n", {"1", "2", "3"}},
        {"  lead, trail  ,\tx\n", {"lead", "trail", "x"}},
        {"\"a, b\" junk,next\r\n", {"a, b", "next"}},
        {"\"  kept  \"\rlast", {"  kept  ", "last"}},
        {"a,,b\n", {"a", "", "b"}},
        {"x\r\n\x1a garbage after end of file", {"x"}},
    };
    for (const auto& c : cases) {
        support::write_file(at("IN.TXT"), c.text);
        auto& in = disk.open_input(1, at("IN.TXT"));
        std::vector<std::string> got;
        while (!in.eof()) got.push_back(in.read_item());
        EXPECT_EQ(got, c.items) << c.text;
        // eof must turn true right after the last item, even with a line end behind it, or the
        // loop above would collect one item too many. Reading on is error 62.
        EXPECT_PC_FAILURE(in.read_item(), 62);
        disk.close(1);
    }
}

TEST_F(DiskTest, TextLinesAndCharacters) {
    support::write_file(at("IN.TXT"), "one, two\r\nthree\rfour\nfive");
    auto& in = disk.open_input(1, at("IN.TXT"));
    EXPECT_EQ(in.read_line(), "one, two");
    EXPECT_EQ(in.read_line(), "three");
    // Characters and lines share one read position: after 'f' is taken, the rest of that line is
    // "our".
    EXPECT_EQ(in.read_char(), 'f');
    EXPECT_EQ(in.read_line(), "our");
    EXPECT_EQ(in.read_line(), "five");
    EXPECT_TRUE(in.eof());
    EXPECT_PC_FAILURE(in.read_line(), 62);
    EXPECT_PC_FAILURE(in.read_char(), 62);
}

TEST_F(DiskTest, TextOutputEndsLinesWithCrLf) {
    auto& out = disk.open_output(1, at("OUT.TXT"));
    out.write("a,");
    out.write_line("\"b\"");
    out.write_line("");
    disk.close(1);
    // Appending continues behind the existing lines, whereas open_output further down empties the
    // file as soon as it opens it.
    disk.open_append(1, at("OUT.TXT")).write_line("c");
    disk.close(1);
    EXPECT_EQ(support::read_file(at("OUT.TXT")), "a,\"b\"\r\n\r\nc\r\n");
    disk.open_output(1, at("OUT.TXT"));  // emptied
    disk.close(1);
    EXPECT_EQ(support::read_file(at("OUT.TXT")), "");
}

TEST_F(DiskTest, DeleteAndDirectories) {
    disk.make_dir(at("NEWDIR"));
    EXPECT_TRUE(fs::is_directory(at("NEWDIR")));
    support::write_file(at("NEWDIR/F"), "x");
    // The file has to go first, since a directory with entries cannot be removed. Backslashes work
    // as separators, also at the end of a name.
    disk.remove(at("NEWDIR\\F"));
    EXPECT_FALSE(fs::exists(at("NEWDIR/F")));
    disk.remove_dir(at("NEWDIR\\"));
    EXPECT_FALSE(fs::exists(at("NEWDIR")));
}

TEST_F(DiskTest, OnlyOrdinaryFilesOpenForText) {
    // A pipe with no writer would block the open, a device would never end: both are refused
    // at once, as a directory is.
    ASSERT_EQ(::mkfifo(at("PIPE").c_str(), 0600), 0);
    fs::create_directory(at("SUB"));
    // File number 1 is used for each refused open, which also shows that a failed open does not
    // keep its number.
    for (const std::string name : {"PIPE", "SUB", "/dev/zero"}) {
        const std::string path = name[0] == '/' ? name : at(name);
        EXPECT_PC_FAILURE(disk.open_input(1, path), 75);
    }
    EXPECT_PC_FAILURE(disk.open_output(2, at("SUB")), 75);
    EXPECT_THROW(disk.open_output(2, at("PIPE")), pc::Failure);  // no reader on the pipe
}

TEST(PathTranslation, DriveLettersAndBackslashes) {
    pc::Settings s;
    // Drives are indexed from A = 0, so 2 is C, and the letter's case does not matter. Drive D has
    // no directory here and gives 68.
    s.drives[2] = "/mnt/c";
    EXPECT_EQ(pc::translate_path("CTLDATA\\A\\CTL-7.3", s), "CTLDATA/A/CTL-7.3");
    EXPECT_EQ(pc::translate_path("C:\\WDATA\\", s), "/mnt/c/WDATA/");
    EXPECT_EQ(pc::translate_path("c:LIBRARY.W", s), "/mnt/c/LIBRARY.W");
    EXPECT_PC_FAILURE(pc::translate_path("D:\\X", s), 68);
    EXPECT_PC_FAILURE(pc::translate_path("", s), 64);
    EXPECT_PC_FAILURE(pc::translate_path(std::string("A\0B", 3), s), 64);
}

TEST_F(DiskTest, NamesDifferingOnlyInCaseAreFound) {
    fs::create_directories(at("ctldata/a"));
    support::write_file(at("ctldata/a/ctl-7.3"), "rec");
    settings.drives[2] = dir;
    EXPECT_EQ(disk.host_path("C:\\CTLDATA\\A\\CTL-7.3"), at("ctldata/a/ctl-7.3"));
    EXPECT_EQ(disk.open_input(1, "C:\\CTLDATA\\A\\CTL-7.3").read_line(), "rec");
    // A new file keeps the name as written, in the directory found by case.
    disk.open_output(2, "C:\\CTLDATA\\A\\NEW.TXT");
    EXPECT_TRUE(fs::exists(at("ctldata/a/NEW.TXT")));
}

TEST_F(DiskTest, PartlyFailedTextWriteLeavesNothing) {
    // The second write is made to fail with 61. This needs a disk of its own, as the fixture's
    // faults are empty.
    auto faulty = pc::Faults::parse("write=61@2");
    pc::Disk d(settings, faulty);
    auto& out = d.open_output(1, at("OUT.TXT"));
    out.write_line("first");
    EXPECT_PC_FAILURE(out.write_line("second"), 61);
    d.close(1);
    EXPECT_EQ(support::read_file(at("OUT.TXT")), "first\r\n");
}

// A database file is written only where it is: a record file that is a link, to a file
// outside or to none yet, is refused for writing with 75, the link and its target named, and
// the file it points to is neither written nor created. Reading through a link is no write.
TEST_F(DiskTest, ARecordFileThatIsALinkIsRefusedForWriting) {
    support::write_file(at("outside"), "KEEP");
    fs::create_symlink(at("outside"), at("CTL-1.1"));
    fs::create_symlink(at("nowhere"), at("CTLX-1.1"));
    for (const char* name : {"CTL-1.1", "CTLX-1.1"}) {
        try {
            disk.open_random(1, at(name), 4);
            ADD_FAILURE() << name << " opened for writing";
        } catch (const pc::Failure& f) {
            EXPECT_EQ(f.number(), 75);
            EXPECT_NE(std::string(f.what()).find(at(name) + ": a symbolic link to "),
                      std::string::npos)
                << f.what();
        }
    }
    EXPECT_EQ(support::read_file(at("outside")), "KEEP");
    EXPECT_FALSE(fs::exists(at("nowhere")));
    EXPECT_EQ(disk.open_random_for_reading(1, at("CTL-1.1"), 4).read(1),
              (std::vector<std::uint8_t>{'K', 'E', 'E', 'P'}));
}

// A file opened for reading only: a missing one has no records and is not created (a missing
// folder is still 76), and a write to it is refused without touching the file.
TEST_F(DiskTest, RecordFilesForReadingCreateAndWriteNothing) {
    auto& missing = disk.open_random_for_reading(1, at("CTL-1.1"), 4);
    EXPECT_EQ(missing.record_count(), 0);
    EXPECT_EQ(missing.read(1), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_FALSE(fs::exists(at("CTL-1.1")));
    EXPECT_TRUE(disk.open_random_files().empty());  // nothing to hand to a successor
    EXPECT_PC_FAILURE(disk.open_random_for_reading(2, at("NODIR/CTL-1.1"), 4), 76);
    disk.close(1);
    support::write_file(at("CTL-1.1"), "abcd");
    auto& file = disk.open_random_for_reading(1, at("CTL-1.1"), 4);
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_PC_FAILURE(file.write(2, bytes), 70);
    EXPECT_PC_FAILURE(file.cut_to(0), 70);
    EXPECT_EQ(support::read_file(at("CTL-1.1")), "abcd");
}

// A file that may only be read opens for random access; a write to it fails with the reason
// the system gave for not opening it for writing ("Read-only file system", "Permission
// denied"), not with the descriptor's "Bad file descriptor".
TEST_F(DiskTest, AWriteToAFileThatMayOnlyBeReadGivesTheSystemsReason) {
    fs::create_directory(at("RO"));
    support::write_file(at("RO/CTL-1.1"), "abcd");
    support::ReadOnlyFolder read_only(at("RO"));
    if (!read_only.made()) GTEST_SKIP() << "no read-only folder can be made here";
    auto& file = disk.open_random(1, at("RO/CTL-1.1"), 4);
    EXPECT_EQ(file.read(1), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    try {
        file.write(2, bytes);
        ADD_FAILURE() << "the write went through";
    } catch (const pc::Failure& f) {
        EXPECT_EQ(f.number(), 70);
        EXPECT_EQ(std::string(f.what()), "write " + at("RO/CTL-1.1") + ": " + read_only.reason());
    }
    disk.close(1);
}

// Records written together count one write each: where one is to fail, those before it land
// and nothing of it or behind it does.
TEST_F(DiskTest, RecordsWrittenTogetherCountAsOneWriteEach) {
    auto faulty = pc::Faults::parse("write=61@3");
    pc::Disk d(settings, faulty);
    auto& file = d.open_random(1, at("STUDY"), 2);
    const std::string bytes = "aabbccdd";
    const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_PC_FAILURE(file.write_records(2, span), 61);
    EXPECT_EQ(support::read_file(at("STUDY")), std::string("\0\0aabb", 6));
    EXPECT_THROW(file.write_records(1, span.first(3)), std::invalid_argument);
    file.write_records(4, span.first(4));  // the fourth write on: no failure
    EXPECT_EQ(support::read_file(at("STUDY")), std::string("\0\0aabbaabb", 10));
}

// A line longer than the bound is not read whole, however long it is.
TEST_F(DiskTest, BoundedLinesStopAtTheFirstLongerLine) {
    support::write_file(at("IN.TXT"), "abc\r\nabcd\nabcde");
    auto& in = disk.open_input(1, at("IN.TXT"));
    EXPECT_EQ(in.read_line_within(4), "abc");
    EXPECT_EQ(in.read_line_within(4), "abcd");
    EXPECT_EQ(in.read_line_within(4), std::nullopt);
    disk.close(1);
}

}  // namespace
