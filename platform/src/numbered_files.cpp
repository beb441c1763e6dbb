// Numbered files: the highest number found once (by lookups, or by reading the folder), then
// exclusive creation.
#include "pc/numbered_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace pc {
namespace {

constexpr long largest_number = 99999999;

// The number of a name "<prefix>NNNN.<anything>", or 0.
int number_of(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return 0;
    std::size_t pos = prefix.size();
    long n = 0;
    while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9' && n <= largest_number)
        n = n * 10 + (name[pos++] - '0');
    if (pos == prefix.size() || pos >= name.size() || name[pos] != '.' || n > largest_number)
        return 0;
    return static_cast<int>(n);
}

[[noreturn]] void fail(int errno_value, const std::string& what) {
    throw std::system_error(errno_value, std::generic_category(), what);
}

}  // namespace

NumberedFiles::NumberedFiles(std::string dir, std::string prefix,
                             std::vector<std::string> extensions)
    : dir_(std::move(dir)), prefix_(std::move(prefix)), extensions_(std::move(extensions)) {}

std::string NumberedFiles::name(int number, std::string_view extension) const {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return prefix_ + digits + "." + std::string(extension);
}

std::string NumberedFiles::path(int number, std::string_view extension) const {
    return dir_ + "/" + name(number, extension);
}

bool NumberedFiles::in_use(int number) const {
    struct stat st {};
    for (const std::string& extension : extensions_)
        if (::lstat(path(number, extension).c_str(), &st) == 0) return true;
    return false;
}

int NumberedFiles::next() {
    if (next_ == 0) next_ = highest_in_use() + 1;
    return next_;
}

// Doubles while the number is in use, then halves the gap between the last number in use and
// the first one free. In a folder numbered without gaps this is the highest number; a gap can
// only make it stop below the highest, at a free number.
int NumberedFiles::highest_in_use() const {
    if (!in_use(1)) return highest_listed();
    int used = 1, free = 2;
    while (in_use(free)) {
        if (free > largest_number / 2) return highest_listed();
        used = free;
        free *= 2;
    }
    while (free - used > 1) {
        const int middle = used + (free - used) / 2;
        (in_use(middle) ? used : free) = middle;
    }
    return used;
}

int NumberedFiles::highest_listed() const {
    int highest = 0;
    if (DIR* dir = ::opendir(dir_.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            highest = std::max(highest, number_of(entry->d_name, prefix_));
        ::closedir(dir);
    }
    return highest;
}

bool write_new_file(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        fail(errno, "cannot create " + path);
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int write_errno = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(path.c_str());
            fail(write_errno, "cannot write " + path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) {
        const int close_errno = errno;
        ::unlink(path.c_str());
        fail(close_errno, "cannot write " + path);
    }
    return true;
}

}  // namespace pc
