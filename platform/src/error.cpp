// The one table from host errno values to the programs' error numbers.
#include "pc/error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pc {
namespace {

bool is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory part of a host path ("." when there is none).
std::string parent_of(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

// ENOENT is "file not found" when the directory that should hold the file exists, and
// "path not found" when a directory on the way is missing.
int missing_entry(Operation op, const std::string& host_path) {
    switch (op) {
        case Operation::make_dir:
        case Operation::remove_dir:
            return err::path_not_found;
        case Operation::exec:
            return err::file_not_found;
        default:
            if (host_path.empty() || is_directory(parent_of(host_path))) return err::file_not_found;
            return err::path_not_found;
    }
}

}  // namespace

int error_number_for(int errno_value, Operation op, const std::string& host_path) {
    switch (errno_value) {
        case ENOENT:
            return missing_entry(op, host_path);
        case ENOTDIR:
        case ELOOP:
            return err::path_not_found;
        case EEXIST:
            return op == Operation::make_dir ? err::path_file_access : err::file_exists;
        case EISDIR:
        case ENOTEMPTY:
        case EBUSY:
        case ETXTBSY:
            return err::path_file_access;
        case EACCES:
        case EPERM:
        case EROFS:
        case EBADF:  // a write to a file that could only be opened for reading
            return err::permission_denied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return err::disk_full;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return err::bad_file_name;
        case EMFILE:
        case ENFILE:
            return err::too_many_files;
        case ENXIO:
        case ENODEV:
            return err::device_unavailable;
        case ENOEXEC:
            return err::file_not_found;
        case EIO:
        default:
            return err::device_io;
    }
}

const char* operation_name(Operation op) {
    switch (op) {
        case Operation::open_read:
            return "open";
        case Operation::open_write:
            return "open for writing";
        case Operation::remove:
            return "delete";
        case Operation::make_dir:
            return "make folder";
        case Operation::remove_dir:
            return "remove folder";
        case Operation::read:
            return "read";
        case Operation::write:
            return "write";
        case Operation::exec:
            return "start";
    }
    return "use";
}

// The host reason: the operation, the host path (made absolute, so that it says where the
// file was looked for) and the system's error text.
void fail_from_errno(Operation op, const std::string& host_path) {
    int saved = errno;
    int number = error_number_for(saved, op, host_path);
    std::string what = operation_name(op);
    if (!host_path.empty()) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(host_path, ec);
        what += " " + (ec ? host_path : absolute.lexically_normal().string());
    }
    throw Failure(number, what + ": " + std::strerror(saved));
}

}  // namespace pc
