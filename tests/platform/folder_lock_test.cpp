// The folder lock against other processes holding TALVEX.LCK with lockf, as a script would: a
// change waits, then fails with 70 naming the folder, or goes on when the lock goes within the
// wait; readers share; a killed holder leaves no lock; a lock file that is a link is refused.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "expect_failure.h"
#include "pc/disk.h"
#include "pc/faults.h"
#include "pc/settings.h"
#include "support/lock_holder.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

using Holder = support::LockHolder;

// Whether another process gets a lock of `type` on the file at once.
bool another_process_can_lock(const std::string& lock_file, short type) {
    // A process never conflicts with its own fcntl locks, so only a child process can tell whether
    // the lock is really held.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(lock_file.c_str(), O_RDWR);
        // The zeroed fields mean from offset 0 to the end, that is the whole file. F_SETLK returns
        // at once instead of waiting, and the child's lock goes when it exits.
        struct flock fl {};
        fl.l_type = type;
        ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FolderLockTest : public ::testing::Test {
  protected:
    std::string dir = support::make_temp_dir();
    // A wait of 0.3 s keeps the tests that expect a failure short.
    pc::Settings settings = [] {
        pc::Settings s;
        s.lock_wait_s = 0.3;
        return s;
    }();
    pc::Faults faults;
    // Members are built in the order they are declared, so settings and faults must stay above the
    // disk that is built from them.
    pc::Disk disk{settings, faults};
    std::vector<std::string> notices;
    FolderLockTest() {
        disk.on_lock_wait([this](const std::string& folder) { notices.push_back(folder); });
    }
    // Locks taken in a test are locals of its body, so they are gone before the folder is removed.
    void TearDown() override { fs::remove_all(dir); }
    std::string lock_file() const { return dir + "/TALVEX.LCK"; }
};

TEST_F(FolderLockTest, AChangeWaitsThenFailsWith70NamingTheFolder) {
    Holder other(lock_file());
    ASSERT_TRUE(other.locked());
    try {
        disk.lock_folder(dir + "/", pc::LockKind::change);
        ADD_FAILURE() << "the lock was taken while another program held it";
    } catch (const pc::Failure& f) {
        EXPECT_EQ(f.number(), 70);
        EXPECT_NE(std::string(f.what()).find(dir + " is in use by another program"),
                  std::string::npos)
            << f.what();
    }
    // The first notice names the folder, without the slash it was passed with, and the empty one
    // marks the end of the wait. The next test gets the same pair when the wait ends with the lock
    // taken.
    EXPECT_EQ(notices, (std::vector<std::string>{dir, ""}));
    // A reader waits for a change as well.
    EXPECT_PC_FAILURE(disk.lock_folder(dir, pc::LockKind::shared), 70);
}

TEST_F(FolderLockTest, AChangeGoesOnWhenTheLockIsReleasedWithinTheWait) {
    // The holder lets go after 200 ms, and 5 s leaves ample room for that on a busy machine.
    settings.lock_wait_s = 5;
    Holder other(lock_file());
    ASSERT_TRUE(other.locked());
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.release();
    });
    const pc::FolderLock lock = disk.lock_folder(dir, pc::LockKind::change);
    // The thread has to be joined before the test ends, because destroying a running std::thread
    // terminates the program.
    releaser.join();
    EXPECT_TRUE(lock.held());
    EXPECT_TRUE(disk.holds_change_lock(dir + "/"));
    EXPECT_EQ(notices, (std::vector<std::string>{dir, ""}));
}

TEST_F(FolderLockTest, AKilledHolderLeavesNoLock) {
    Holder other(lock_file());
    ASSERT_TRUE(other.locked());
    other.kill();
    EXPECT_TRUE(disk.lock_folder(dir, pc::LockKind::change).held());
    // No notice means the lock was free at once: the system drops the locks of a process when it
    // dies.
    EXPECT_TRUE(notices.empty());
}

TEST_F(FolderLockTest, ReadersShareAndKeepChangesOut) {
    Holder reader(lock_file(), true);
    ASSERT_TRUE(reader.locked());
    // The returned lock is a temporary that ends with this statement, so the refusal on the next
    // line is due to the other reader alone.
    EXPECT_TRUE(disk.lock_folder(dir, pc::LockKind::shared).held());
    EXPECT_PC_FAILURE(disk.lock_folder(dir, pc::LockKind::change), 70);
    reader.release();
    const pc::FolderLock change = disk.lock_folder(dir, pc::LockKind::change);
    // Even a read lock is refused to another process, which shows that the change lock is
    // exclusive.
    EXPECT_FALSE(another_process_can_lock(lock_file(), F_RDLCK));
}

TEST_F(FolderLockTest, ALockInsideALockOfTheSameFolderIsTheSameLock) {
    {
        // The outer lock starts as shared and the inner one raises it to a change lock. The end of
        // the inner scope does not lower it again; only the end of the outer one releases it.
        const pc::FolderLock outer = disk.lock_folder(dir, pc::LockKind::shared);
        EXPECT_FALSE(disk.holds_change_lock(dir));
        {
            // "WDATA" and "WDATA/" and "./WDATA" name one folder.
            const pc::FolderLock inner = disk.lock_folder(dir + "/./", pc::LockKind::change);
            EXPECT_TRUE(disk.holds_change_lock(dir));
        }
        EXPECT_TRUE(disk.holds_change_lock(dir));  // the change lock lasts to the outer end
    }
    EXPECT_FALSE(disk.holds_change_lock(dir));
    // Asking from another process checks the lock on the file itself, not just what the disk
    // object says about it.
    EXPECT_TRUE(another_process_can_lock(lock_file(), F_WRLCK)) << "the lock was not released";
}

TEST_F(FolderLockTest, ALockFileThatIsALinkIsRefusedAndNothingIsCreatedOutside) {
    const std::string outside = support::make_temp_dir();
    // The link's target does not exist, so an open that followed the link and created files would
    // leave EVIL in the other folder.
    ASSERT_EQ(::symlink((outside + "/EVIL").c_str(), lock_file().c_str()), 0);
    EXPECT_PC_FAILURE(disk.lock_folder(dir, pc::LockKind::change), 75);
    // A reader gets no failure here but a lock that is not held, whereas a change is refused with
    // 75.
    EXPECT_FALSE(disk.lock_folder(dir, pc::LockKind::shared).held());
    EXPECT_FALSE(fs::exists(outside + "/EVIL"));
    fs::remove_all(outside);
}

TEST(LockWaitSetting, TakesSecondsFromZeroToAnHour) {
    const struct {
        // An empty value gives the default of 5 seconds, and both ends of the range, 0 and 3600,
        // are accepted. "1e3" and " 2" are refused although their numbers would be in range, so
        // only plain decimal notation counts.
        const char* value;
        double seconds;  // < 0: refused
    } cases[] = {{"", 5},    {"0", 0},     {"2", 2},    {"0.5", 0.5}, {"3600", 3600},
                 {"-1", -1}, {"3601", -1}, {"1e3", -1}, {"five", -1}, {" 2", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv("TALVEX_LOCK_WAIT", c.value, 1);
        if (c.seconds < 0) {
            EXPECT_THROW(pc::lock_wait_from_environment(), std::invalid_argument);
        } else {
            EXPECT_DOUBLE_EQ(pc::lock_wait_from_environment(), c.seconds);
        }
    }
    ::unsetenv("TALVEX_LOCK_WAIT");
}

}  // namespace
