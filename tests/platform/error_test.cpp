#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "expect_failure.h"
#include "pc/disk.h"
#include "pc/error.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/run_program.h"

namespace {

using pc::Operation;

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
    for (const auto& c : cases)
        EXPECT_EQ(pc::error_number_for(c.errno_value, c.op, ""), c.number)
            << "errno " << c.errno_value;
}

TEST(ErrnoTable, MissingEntryIsFileOrPathByTheDirectoryOnTheWay) {
    std::string dir = support::make_temp_dir();
    EXPECT_EQ(pc::error_number_for(ENOENT, Operation::open_read, dir + "/NOFILE"), 53);
    EXPECT_EQ(pc::error_number_for(ENOENT, Operation::open_read, dir + "/NODIR/FILE"), 76);
    std::filesystem::remove_all(dir);
}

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

// A write to a read-only mount gives 70. Needs a private mount namespace (root in CI); the
// errno table test above covers the mapping where none can be made.
TEST_F(RealFailures, WriteToReadOnlyMountIs70) {
    std::string mnt = dir + "/ro";
    std::filesystem::create_directory(mnt);
    pid_t pid = fork();
    if (pid == 0) {
        if (unshare(CLONE_NEWNS) != 0) _exit(200);
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(200);
        if (mount("tmpfs", mnt.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) _exit(200);
        try {
            disk.open_output(1, mnt + "/NEW.TXT");
        } catch (const pc::Failure& f) {
            _exit(f.number());
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 200) GTEST_SKIP() << "no private read-only mount possible here";
    EXPECT_EQ(WEXITSTATUS(status), 70);
}

}  // namespace
