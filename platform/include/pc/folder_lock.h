// The lock of a database folder: a whole-file lock (fcntl, open-file-description locks, which
// other processes' lockf and fcntl locks respect) on "TALVEX.LCK" in the folder. A change holds
// it for writing from its first read to the end of its last write; a reader holds it shared
// while it reads records that one change writes together. The lock file is created when
// missing and never deleted; the kernel drops the lock when its holder ends, so a killed
// program leaves no stale lock.
//
// Locks are taken through `Disk::lock_folder`, which counts them per folder: a change inside a
// change of the same folder (the journal's own writes under a program's change) holds the one
// lock already held. A lock that cannot be had within TALVEX_LOCK_WAIT seconds is failure 70,
// saying the folder is in use by another program.
#pragma once

#include <string>

namespace pc {

class Disk;

enum class LockKind { shared, change };

// The lock file's name in its folder.
inline constexpr const char* lock_file_name = "TALVEX.LCK";

// A held lock (or none): released when it goes out of scope, or by `release`.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    bool held() const { return disk_ != nullptr; }
    void release();

  private:
    friend class Disk;
    FolderLock(Disk* disk, int id) : disk_(disk), id_(id) {}
    Disk* disk_ = nullptr;
    int id_ = 0;
};

}  // namespace pc
