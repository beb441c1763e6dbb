/*
 * Checks how host failures become the programs' error numbers, first by calling the mapping
 * directly and then by causing real failures through pc::Disk. Read-only and full disks are made
 * with a small tmpfs that a forked child mounts for itself. Test assertions made in a child would
 * not reach the parent, so the child reports through its exit status: 0 for success, a small
 * number for the step that failed, and 200 when the mount cannot be made, which skips the test.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "pc/disk.h"
#include "pc/error.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/run_program.h"

namespace {

using pc::Operation;

// The operation belongs to the case because one errno can mean different things: ENOENT is 76 when
// making a directory but 53 when starting a program.
struct ErrnoCase {
    int errno_value;
    Operation op;
    int number;
};

TEST(ErrnoTable, MapsHostFailuresToTheProgramsNumbers) {
    const ErrnoCase cases[] = {
        {EEXIST, Operation::make_dir, 75},
        {EISDIR, Operation::open_write, 75},
        {ENOTEMPTY, Operation::remove_dir, 75},
        {EACCES, Operation::open_write, 70},
        {EPERM, Operation::remove, 70},
        {EROFS, Operation::write, 70},
        {ENOSPC, Operation::write, 61},
        {EDQUOT, Operation::write, 61},
        {ENAMETOOLONG, Operation::open_read, 64},
        {EINVAL, Operation::open_read, 64},
        {EILSEQ, Operation::open_write, 64},
        {EMFILE, Operation::open_read, 67},
        {ENFILE, Operation::open_read, 67},
        {EIO, Operation::read, 57},
        {ENOTDIR, Operation::open_read, 76},
        {ENOENT, Operation::make_dir, 76},
        {ENOENT, Operation::exec, 53},
    };
    // The path is left empty, as these cases are settled by the errno and the operation alone.
    for (const auto& c : cases)
        EXPECT_EQ(pc::error_number_for(c.errno_value, c.op, ""), c.number)
            << "errno " << c.errno_value;
}

TEST(ErrnoTable, MissingEntryIsFileOrPathByTheDirectoryOnTheWay) {
    std::string dir = support::make_temp_dir();
    // ENOENT alone does not tell which part of the path is missing. Here the directory exists, so
    // the file is missing: 53. Below, NODIR itself is missing: 76.
    EXPECT_EQ(pc::error_number_for(ENOENT, Operation::open_read, dir + "/NOFILE"), 53);
    EXPECT_EQ(pc::error_number_for(ENOENT, Operation::open_read, dir + "/NODIR/FILE"), 76);
    std::filesystem::remove_all(dir);
}

// Holds the directory and disk for the failing operations. A forked child works on its own copy of
// the disk, so files it opens there do not appear in the parent's.
class RealFailures : public ::testing::Test {
  protected:
    std::string dir = support::make_temp_dir();
    pc::Settings settings;
    pc::Faults faults;
    pc::Disk disk{settings, faults};
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(RealFailures, ReportTheProgramsNumbers) {
    std::filesystem::create_directory(dir + "/full");
    // The file x keeps the directory from being removed (75). It also stands where a directory is
    // needed in the path full/x/y, which gives 76.
    support::write_file(dir + "/full/x", "x");
    EXPECT_PC_FAILURE(disk.open_input(1, dir + "/MISSING.TXT"), 53);
    EXPECT_PC_FAILURE(disk.open_input(1, dir + "\\NODIR\\FILE.TXT"), 76);
    EXPECT_PC_FAILURE(disk.open_random(1, dir + "/NODIR/FILE.DAT", 10), 76);
    EXPECT_PC_FAILURE(disk.make_dir(dir + "/full"), 75);
    EXPECT_PC_FAILURE(disk.remove_dir(dir + "/full"), 75);
    EXPECT_PC_FAILURE(disk.remove_dir(dir + "/none"), 76);
    EXPECT_PC_FAILURE(disk.remove(dir + "/none"), 53);
    EXPECT_PC_FAILURE(disk.open_input(1, dir + "/full"), 75);
    EXPECT_PC_FAILURE(disk.open_output(1, dir + "/full/x/y"), 76);
}

// Runs `body` in a child with a fresh tmpfs mounted at `mnt` (options `data`, flags `flags`)
// in a private mount namespace; returns the child's exit status, or -1 when no such mount can
// be made here (it needs root, as in CI).
int with_private_tmpfs(const std::string& mnt, unsigned long flags, const char* data,
                       const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        // The child gets its own mount namespace, so the tmpfs disappears with it and TearDown
        // finds a plain directory again.
        if (unshare(CLONE_NEWNS) != 0) _exit(200);
        // Without this, a mount in the child could spread to the parent's namespace where mounts
        // are shared.
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(200);
        if (mount("tmpfs", mnt.c_str(), "tmpfs", flags, data) != 0) _exit(200);
        // _exit leaves at once, so the child runs neither TearDown nor the rest of the tests. The
        // body's result has to fit an exit status, 0 to 255, with 200 taken.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 200) return -1;
    return WEXITSTATUS(status);
}

// The errno table test above covers 70 and 61 where no private mount can be made. On a
// read-only disk a record file still opens and reads; writing to it, or making a file, is 70.
TEST_F(RealFailures, ReadOnlyMountReadsButWritesAre70) {
    std::string mnt = dir + "/ro";
    std::filesystem::create_directory(mnt);
    // The tmpfs is mounted writable so that LIB.DAT can be created, and is then remounted
    // read-only for the steps under test.
    int result = with_private_tmpfs(mnt, 0, nullptr, [&]() -> int {
        support::write_file(mnt + "/LIB.DAT", "ABCDEFGH");
        if (mount("none", mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 200;
        // Gives the error number of a step, or 0 when it does not fail, so each check below is a
        // plain comparison.
        auto number_of = [](const std::function<void()>& step) {
            try {
                step();
            } catch (const pc::Failure& f) {
                return f.number();
            }
            return 0;
        };
        if (number_of([&] { disk.open_output(1, mnt + "/NEW.TXT"); }) != 70) return 1;
        if (number_of([&] { disk.open_random(1, mnt + "/NEW.DAT", 4); }) != 70) return 2;
        auto& lib = disk.open_random(2, mnt + "/LIB.DAT", 4);
        // Record 2 of length 4 is bytes 4 to 7 of ABCDEFGH.
        if (lib.read(2) != std::vector<std::uint8_t>{'E', 'F', 'G', 'H'}) return 3;
        const std::uint8_t rec[] = {1, 2, 3, 4};
        if (number_of([&] { lib.write(1, rec); }) != 70) return 4;
        if (number_of([&] { disk.remove(mnt + "/LIB.DAT"); }) != 70) return 5;
        return 0;
    });
    if (result < 0 || result == 200) GTEST_SKIP() << "no private mount possible here";
    EXPECT_EQ(result, 0);
}

// On a full disk the failing write is 61 and leaves nothing of itself: the file holds whole
// lines and whole records only, and the next line goes right behind the last whole one.
TEST_F(RealFailures, FullDiskIs61AndKeepsNothingOfTheFailedWrite) {
    std::string mnt = dir + "/full";
    std::filesystem::create_directory(mnt);
    int result = with_private_tmpfs(mnt, 0, "size=8k", [&]() -> int {
        // Each line takes 1002 bytes with its CR LF. With 4 KB pages, 8192 bytes hold eight lines
        // (8016), and only 176 bytes of the ninth would fit. That part must not stay in the file.
        std::string line(1000, 'x');
        auto& out = disk.open_output(1, mnt + "/OUT.TXT");
        // Declared outside the loop because it is needed after the failure. The failing write
        // skips the increment, so it counts whole lines only.
        int lines = 0;
        try {
            for (; lines < 100; ++lines) out.write_line(line);
            return 1;
        } catch (const pc::Failure& f) {
            if (f.number() != 61) return 2;
        }
        auto& rec = disk.open_random(2, mnt + "/REC.DAT", 3000);
        std::vector<std::uint8_t> record(3000, 7);
        try {
            for (long r = 1; r < 100; ++r) rec.write(r, record);
            return 3;
        } catch (const pc::Failure& f) {
            if (f.number() != 61) return 4;
        }
        // A size that is no multiple of 3000 would mean that part of a failed record was kept.
        if (std::filesystem::file_size(mnt + "/REC.DAT") % 3000 != 0) return 5;
        disk.close(2);
        // Gives back any space the record file took before the last line is written. In the
        // example above that line ends at byte 8021 and still fits.
        std::filesystem::remove(mnt + "/REC.DAT");
        out.write_line("end");
        std::string text = support::read_file(mnt + "/OUT.TXT");
        std::string expected;
        for (int i = 0; i < lines; ++i) expected += line + "\r\n";
        return text == expected + "end\r\n" ? 0 : 6;
    });
    if (result < 0) GTEST_SKIP() << "no private mount possible here";
    EXPECT_EQ(result, 0);
}

}  // namespace
