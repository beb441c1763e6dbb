/*
 * Keeps a folder unwritable for the life of one object. As root, permission bits would not stop a
 * write, so a small tmpfs with copies of the folder's files is mounted over it and made read-only.
 * Any other user loses the write bits on the entries and the folder. The destructor undoes
 * whichever way mounted_ records.
 */
#include "support/read_only_folder.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "support/run_program.h"

namespace support {
namespace fs = std::filesystem;

namespace {

// The folder's files, read before a mount hides them.
std::map<std::string, std::string> files_of(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = read_file(entry.path().string());
    return files;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
    if (::geteuid() == 0) {
        const auto files = files_of(folder_);
        if (::mount("talvex-test", folder_.c_str(), "tmpfs", 0, "size=16m") != 0) return;
        mounted_ = true;
        // The copies must go in between the two mounts: the first hides the originals, and the
        // remount refuses further writes.
        for (const auto& [name, bytes] : files) write_file(folder_ + "/" + name, bytes);
        made_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        reason_ = std::strerror(EROFS);
        return;
    }
    for (const auto& entry : fs::directory_iterator(folder_))
        fs::permissions(entry.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::remove);
    made_ = true;
    reason_ = std::strerror(EACCES);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // Detaching works even while a file in the mount is still open, and the untouched originals
    // show again.
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        return;
    }
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add, ec);
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
}

}  // namespace support
