// The folder lock (pc/folder_lock.h). Open-file-description locks are used where the kernel has
// them: they belong to the descriptor, so no other descriptor the program opens on the lock
// file can drop them by being closed; they conflict with every other process's fcntl and lockf
// locks as the classic ones do, and those are the fallback.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "pc/disk.h"
#include "pc/error.h"
#include "pc/settings.h"

namespace pc {

// The source gives up its disk pointer, so one count in the Disk's table is given back once, by
// whichever handle holds it last.
FolderLock::FolderLock(FolderLock&& other) noexcept : disk_(other.disk_), id_(other.id_) {
    other.disk_ = nullptr;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is given back before the new one is taken over; otherwise its count
        // would never reach zero and the file would stay locked.
        release();
        disk_ = other.disk_;
        id_ = other.id_;
        other.disk_ = nullptr;
    }
    return *this;
}

FolderLock::~FolderLock() {
    release();
}

// Clearing disk_ makes a second call do nothing. The handle keeps a plain pointer, so the Disk
// must outlive it and stay at the same address.
void FolderLock::release() {
    if (disk_ != nullptr) disk_->release_lock(id_);
    disk_ = nullptr;
}

namespace {

// "WDATA\" and "WDATA" name one folder; "" is the current directory.
std::string lock_path_in(const std::string& dos_folder) {
    std::string prefix = dos_folder;
    // A trailing colon gets no backslash: "C:" means the current folder of that drive, while "C:\"
    // would mean its root.
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':')
        prefix += '\\';
    return prefix + lock_file_name;
}

std::string folder_named(const std::string& lock_path) {
    const auto slash = lock_path.rfind('/');
    // For a slash at index 0 the length is raised to 1, so a lock file in the root gives "/" and
    // not an empty name.
    return slash == std::string::npos ? "." : lock_path.substr(0, std::max<std::size_t>(slash, 1));
}

// Makes one attempt without waiting. On false, errno tells the caller why. description_locks is
// cleared when the kernel refuses that kind, so later attempts go straight to the classic locks.
bool try_lock(int fd, LockKind kind, bool& description_locks) {
    // Zeroed start and length cover the whole file, however long; description locks also require
    // l_pid to be zero.
    struct flock fl {};
    fl.l_type = kind == LockKind::change ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    for (;;) {
        const int r = ::fcntl(fd, description_locks ? F_OFD_SETLK : F_SETLK, &fl);
        if (r == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EINVAL && description_locks) {
            description_locks = false;  // a kernel or file system without them
            continue;
        }
        return false;
    }
}

}  // namespace

void Disk::on_lock_wait(std::function<void(const std::string&)> notice) {
    lock_notice_ = std::move(notice);
}

// Compares device and inode, so different spellings of one folder match. It creates nothing: a
// missing lock file or an unresolvable path gives false.
bool Disk::holds_change_lock(const std::string& dos_folder) const {
    struct stat st {};
    try {
        if (::stat(resolve_path(lock_path_in(dos_folder), settings_).c_str(), &st) != 0)
            return false;
    } catch (const Failure&) {
        return false;
    }
    for (const HeldLock& h : locks_)
        if (h.device == st.st_dev && h.inode == st.st_ino) return h.kind == LockKind::change;
    return false;
}

FolderLock Disk::lock_folder(const std::string& dos_folder, LockKind kind) {
    const std::string path = resolve_path(lock_path_in(dos_folder), settings_);
    const std::string folder = folder_named(path);
    const bool change = kind == LockKind::change;
    // Never through a link, and created only as an ordinary file of its own.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    // A shared lock needs only read access, so a reader can still lock an existing file in a
    // folder it cannot write to.
    if (fd < 0 && !change && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A reader that cannot open the lock file goes on with an empty handle, which releases
        // nothing; a change must have the lock or fail.
        if (!change) return {};
        if (errno == ELOOP)
            throw Failure(err::path_file_access, path + ": is a link; the folder is not locked");
        fail_from_errno(Operation::open_write, path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (!change) return {};
        throw Failure(err::path_file_access,
                      path + ": not an ordinary file; the folder is not locked");
    }
    // A folder this Disk already holds is shared by count, because a description lock on a second
    // descriptor would conflict with the first.
    for (HeldLock& h : locks_) {
        if (h.device != st.st_dev || h.inode != st.st_ino) continue;
        ::close(fd);  // the lock is the held descriptor's; this one holds none
        // The kind only ever rises: a shared request under a change lock leaves it a change lock
        // until the last handle goes.
        if (change && h.kind != LockKind::change) {
            // A reader that goes on to change: its shared lock becomes the change lock.
            bool description_locks = true;
            const auto deadline = std::chrono::steady_clock::now() +
                                  std::chrono::duration<double>(settings_.lock_wait_s);
            while (!try_lock(h.fd, kind, description_locks)) {
                if (std::chrono::steady_clock::now() >= deadline)
                    throw Failure(
                        err::permission_denied,
                        folder + " is in use by another program (" + path + " is locked)");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            h.kind = LockKind::change;
        }
        ++h.count;
        return FolderLock(this, h.id);
    }
    bool description_locks = true;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(settings_.lock_wait_s);
    bool told = false;
    auto pause = std::chrono::milliseconds(2);
    // The attempt comes before the deadline check, so even a wait of 0 seconds tries once.
    while (!try_lock(fd, kind, description_locks)) {
        const int why = errno;
        // Either of these two codes means another holder is in the way; any other error will not
        // pass by waiting.
        if (why != EAGAIN && why != EACCES) {
            ::close(fd);
            if (told && lock_notice_) lock_notice_("");
            if (!change) return {};
            throw Failure(err::permission_denied,
                          folder + " cannot be locked (" + path + ": " + std::strerror(why) + ")");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            if (told && lock_notice_) lock_notice_("");
            throw Failure(err::permission_denied,
                          folder + " is in use by another program (" + path + " is locked)");
        }
        // The notice gets the folder once, at the first wait, and an empty string when the wait
        // ends, whether in success or failure.
        if (!told && lock_notice_) lock_notice_(folder);
        told = true;
        std::this_thread::sleep_for(pause);
        // The pauses run 2, 4, 8, 16 and then 20 ms.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    if (told && lock_notice_) lock_notice_("");
    HeldLock held;
    held.id = ++last_lock_id_;
    held.fd = fd;
    held.device = st.st_dev;
    held.inode = st.st_ino;
    held.kind = kind;
    held.count = 1;
    locks_.push_back(held);
    return FolderLock(this, held.id);
}

// Closing the descriptor at count zero is what drops the lock. The lock file itself stays, and an
// unknown id changes nothing.
void Disk::release_lock(int id) {
    for (auto it = locks_.begin(); it != locks_.end(); ++it) {
        if (it->id != id) continue;
        if (--it->count == 0) {
            ::close(it->fd);
            locks_.erase(it);
        }
        return;
    }
}

}  // namespace pc
