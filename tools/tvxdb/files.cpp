/*
 * Gives the tool its file access, from plain reads to changes of a database. Reads go through
 * open_for_reading and read_at, which tell an absent file from one that cannot be read and turn
 * the latter into Refused. Database work goes through a ToolDisk: the folder is locked first, then
 * a journal left behind is rolled back (for a change) or reported (for a reading), and pc::Failure
 * comes out as Refused. FileSet uses neither lock nor journal: it gathers contents in memory until
 * commit writes them.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <system_error>

#include "pc/disk.h"
#include "pc/error.h"
#include "pc/faults.h"
#include "pc/folder_lock.h"
#include "pc/settings.h"

namespace tvxdb {

namespace {

// Closes the descriptor on each way out, exceptions included. A negative fd is ignored, so the -1
// of open_for_reading can be held directly. A copy would close the same descriptor twice.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void unreadable(const fs::path& path, int errno_value) {
    throw Refused("cannot read " + path.string() + ": " + std::strerror(errno_value));
}

// A descriptor for reading, or -1 when there is no such file. Opening does not wait on a pipe.
int open_for_reading(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return -1;
        unreadable(path, errno);
    }
    struct stat st {};
    // Tested on the open descriptor rather than on the path, so the file checked is the very one
    // that will be read. A directory can be opened for reading and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Refused("cannot read " + path.string() + ": not an ordinary file");
    }
    return fd;
}

// Appends up to `length` bytes from `offset`; fewer only at the end of the file.
void read_at(int fd, const fs::path& path, off_t offset, std::size_t length, std::string& out) {
    std::size_t done = 0;
    char buf[65536];
    while (done < length) {
        // pread may give less than was asked, so the loop goes on from offset + done. With 100000
        // bytes wanted, the first pass asks for 65536 and, if that comes whole, the second for
        // 34464.
        std::size_t want = std::min(length - done, sizeof buf);
        ssize_t n = ::pread(fd, buf, want, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) unreadable(path, errno);
        if (n == 0) return;
        out.append(buf, static_cast<std::size_t>(n));
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

fs::path found_path(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // entry and keeps its spelling.
    if (path.empty() || fs::exists(fs::symlink_status(path, ec))) return path;
    try {
        // The programs' lookup; a path the tool is given is a host path, so no drive letters.
        return pc::resolve_path(path.string(), pc::Settings{});
    } catch (const pc::Failure&) {
        return path;
    }
}

void require_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) unreadable(path, ENOENT);
}

std::string read_whole(const fs::path& path) {
    std::string out;
    if (!read_if_exists(path, out)) unreadable(path, ENOENT);
    return out;
}

bool read_if_exists(const fs::path& path, std::string& out) {
    Descriptor file{open_for_reading(path)};
    if (file.fd < 0) return false;
    // Emptied after the open has succeeded, so an absent file leaves the caller's string as it
    // was.
    out.clear();
    read_at(file.fd, path, 0, static_cast<std::size_t>(-1), out);
    return true;
}

InputFile::InputFile(const fs::path& path) : path_(path), fd_(open_for_reading(path)) {
    if (fd_ < 0) unreadable(path, ENOENT);
}

InputFile::~InputFile() {
    ::close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) unreadable(path_, errno);
    }
}

long record_count(const fs::path& path, int record_length) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec || record_length <= 0
               ? 0
               : static_cast<long>(size / static_cast<std::uintmax_t>(record_length));
}

std::vector<Bytes> read_records(const fs::path& path, int record_length, std::size_t first,
                                std::size_t count) {
    std::vector<Bytes> records;
    Descriptor file{open_for_reading(path)};
    if (file.fd < 0 || record_length <= 0) return records;
    const std::size_t length = static_cast<std::size_t>(record_length);
    // Record k starts at byte k * length: with length 128 and first 2, reading starts at byte 256.
    // A short record is dropped and ends the loop, so fewer than count records may come back.
    for (std::size_t k = first; k < first + count; ++k) {
        std::string bytes;
        read_at(file.fd, path, static_cast<off_t>(k * length), length, bytes);
        if (bytes.size() < length) break;
        records.emplace_back(bytes.begin(), bytes.end());
    }
    return records;
}

namespace {

// The platform's disk, as the programs have it, for the writes that must land together.
struct ToolDisk {
    // Members are initialised in the order of declaration: faults is parsed from settings and disk
    // is built from both, so this order must stay.
    pc::Settings settings = settings_of_environment();
    pc::Faults faults = pc::Faults::parse(settings.faults);
    pc::Disk disk{settings, faults};
    ToolDisk() {
        disk.on_lock_wait([](const std::string& folder) {
            if (!folder.empty())
                std::cerr << "tvxdb: waiting for " << folder << " (in use by another program)\n";
        });
    }
    static pc::Settings settings_of_environment() {
        pc::Settings s;
        if (const char* faults = std::getenv("TALVEX_FAULTS")) s.faults = faults;
        try {
            s.lock_wait_s = pc::lock_wait_from_environment();
        } catch (const std::invalid_argument& e) {
            throw Refused(e.what());
        }
        return s;
    }
};

std::string folder_prefix(const fs::path& folder) {
    std::string prefix = folder.string();
    // An empty prefix means the current folder and stays empty, since a lone slash would name the
    // root. "data" becomes "data/", and "data/" is left alone.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    return prefix;
}

std::string names_of(const std::vector<tvx::RecordWrite>& writes) {
    std::string names;
    for (const tvx::RecordWrite& w : writes)
        if (names.find(w.file) == std::string::npos)
            names += (names.empty() ? "" : " and ") + w.file;
    return names;
}

}  // namespace

struct DatabaseChange::Held {
    ToolDisk tool;
    std::string prefix;
    // Declared after the disk it came from, so that it is destroyed first, while that disk still
    // exists.
    pc::FolderLock lock;
};

DatabaseChange::DatabaseChange(const fs::path& folder, bool create_folder)
    : held_(std::make_unique<Held>()) {
    held_->prefix = folder_prefix(folder);
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        // No database there yet: nothing to lock unless this change makes it.
        if (!create_folder) return;
        fs::create_directories(folder, ec);
        if (ec) throw Refused("cannot create " + folder.string() + ": " + ec.message());
    }
    try {
        held_->lock = held_->tool.disk.lock_folder(held_->prefix, pc::LockKind::change);
    } catch (const pc::Failure& f) {
        throw Refused(std::string(f.what()) + "; nothing was written");
    }
    // This has to come after the lock: a journal found without it could belong to a change that
    // another program is still making.
    try {
        tvx::roll_back(held_->tool.disk, held_->prefix);
    } catch (const pc::Failure& f) {
        throw Refused("cannot put back the change left half-way in " +
                      tvx::journal_file_name(held_->prefix) + " (error " +
                      std::to_string(f.number()) + ": " + f.what() + "); nothing was written");
    }
}

DatabaseChange::~DatabaseChange() = default;

void DatabaseChange::write(const std::vector<tvx::RecordWrite>& writes) {
    pc::Disk& disk = held_->tool.disk;
    const std::string& prefix = held_->prefix;
    try {
        tvx::write_together(disk, prefix, writes);
    } catch (const pc::Failure& f) {
        const std::string journal = tvx::journal_file_name(prefix);
        const std::string why = "cannot write " + names_of(writes) + " in " +
                                (prefix.empty() ? "." : prefix) + " (error " +
                                std::to_string(f.number()) + ": " + f.what() + ")";
        // The journal tells the two outcomes apart: while it exists, the old records still wait in
        // it to be put back; without it the message can say that nothing was changed.
        if (disk.file_exists(journal))
            throw Refused(why + "; the old records are kept in " + journal +
                          ", and the next program of the suite or tvxdb command that changes "
                          "the database puts them back");
        throw Refused(why + "; nothing was changed");
    }
}

namespace {

// Puts the old lengths and bytes back; false when that cannot be done (the journal stays).
bool undone(std::optional<tvx::Append>& append) {
    try {
        // Empty when the constructor of tvx::Append threw: there is then nothing to undo.
        if (append) append->undo();
        return true;
    } catch (const pc::Failure&) {
        return false;
    }
}

}  // namespace

void DatabaseChange::append(const tvx::GrowingFile& file,
                            const std::vector<tvx::RecordWrite>& in_place,
                            const std::function<void(tvx::Append&)>& fill) {
    pc::Disk& disk = held_->tool.disk;
    const std::string& prefix = held_->prefix;
    const std::string journal = tvx::journal_file_name(prefix);
    const std::string kept = "; the old records are kept in " + journal +
                             ", and the next program of the suite or tvxdb command that "
                             "changes the database puts them back";
    // Declared outside the try so that the handlers can reach it and undo what was begun.
    std::optional<tvx::Append> append;
    try {
        append.emplace(disk, prefix, file, in_place);
        fill(*append);
        append->done();
    } catch (const pc::Failure& f) {
        std::vector<tvx::RecordWrite> files = in_place;
        // Used for the message alone, to name the growing file first; its record number 1 and
        // empty bytes are not written anywhere.
        files.insert(files.begin(), {file.file, file.record_length, 1, {}});
        const std::string why = "cannot write " + names_of(files) + " in " +
                                (prefix.empty() ? "." : prefix) + " (error " +
                                std::to_string(f.number()) + ": " + f.what() + ")";
        // The undo runs first and the journal is looked for after it. A failed undo or a journal
        // still there means that the old records have yet to be put back.
        if (!undone(append) || disk.file_exists(journal)) throw Refused(why + kept);
        throw Refused(why + "; nothing was changed");
    } catch (const Refused& r) {
        if (!undone(append)) throw Refused(r.what() + kept);
        throw;
    }
}

struct DatabaseReading::Held {
    ToolDisk tool;
    pc::FolderLock lock;
};

DatabaseReading::DatabaseReading(const fs::path& folder) : held_(std::make_unique<Held>()) {
    const std::string prefix = folder_prefix(folder);
    try {
        held_->lock = held_->tool.disk.lock_folder(prefix, pc::LockKind::shared);
    } catch (const pc::Failure& f) {
        throw Refused(f.what());
    }
    // Asked under the lock, so that a change still being made by another program is not reported
    // as one left half-way.
    if (tvx::change_left(held_->tool.disk, prefix))
        std::cerr << "tvxdb: a change was left half-way in " << (prefix.empty() ? "." : prefix)
                  << " (" << tvx::journal_file_name(prefix)
                  << "); shown as it is on disk; the next program of the suite that opens the "
                     "database, or tvxdb command that changes it, puts the old records back\n";
}

DatabaseReading::~DatabaseReading() = default;

void add_changed_records(std::vector<tvx::RecordWrite>& writes, const std::string& name,
                         int record_length, const std::vector<Bytes>& old_records,
                         const std::vector<Bytes>& new_records) {
    // Record numbers count from 1 while k counts from 0. If the second of three old records
    // differs and a fourth is new, the writes are for records 2 and 4. Old records past the end of
    // new_records give no write.
    for (std::size_t k = 0; k < new_records.size(); ++k)
        if (k >= old_records.size() || old_records[k] != new_records[k])
            writes.push_back({name, record_length, static_cast<long>(k) + 1, new_records[k]});
}

std::vector<Bytes> split_records(const std::string& bytes, int record_length) {
    std::vector<Bytes> records;
    const std::size_t len = static_cast<std::size_t>(record_length);
    // A length of 0 would not move `at` on, hence the test. 300 bytes at length 128 give two
    // records and leave out 44 bytes.
    for (std::size_t at = 0; len > 0 && at + len <= bytes.size(); at += len)
        records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + len));
    return records;
}

std::string join_records(const std::vector<Bytes>& records) {
    std::string out;
    for (const Bytes& r : records) out.append(r.begin(), r.end());
    return out;
}

void FileSet::add(const fs::path& path, std::string bytes) {
    // A second add for the same path replaces the first. The map keeps the paths sorted, and
    // commit follows that order.
    files_[path] = std::move(bytes);
}

void FileSet::add_records(const fs::path& path, const std::vector<Bytes>& records) {
    add(path, join_records(records));
}

namespace {

// Writes `bytes` to a new file beside `path`, created under a unique name exclusively (never
// through a link planted there), and returns that name.
fs::path write_scratch(const fs::path& path, const std::string& bytes) {
    // The scratch file lies in the target's own folder so that the later rename stays within one
    // file system. For LIBRARY.W the pattern is .LIBRARY.W.XXXXXX, and mkostemp fills in the last
    // six letters in `name` itself.
    std::string name = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw Refused("cannot write beside " + path.string() + ": " + std::strerror(errno));
    Descriptor file{fd};
    // The mask can be read only by setting it, hence two calls. mkostemp makes a file private to
    // its owner; with a mask of 022 it gets mode 0644 instead.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before unlink, which may change errno. A write that takes no bytes is reported
            // as a full disk. The scratch file is removed here because commit has not yet listed
            // it for discard.
            int saved = n < 0 ? errno : ENOSPC;
            ::unlink(name.c_str());
            throw Refused("cannot write " + path.string() + ": " + std::strerror(saved));
        }
        done += static_cast<std::size_t>(n);
    }
    // EINVAL says that this kind of file cannot be synced, which is no reason to give up.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        int saved = errno;
        ::unlink(name.c_str());
        throw Refused("cannot write " + path.string() + ": " + std::strerror(saved));
    }
    return name;
}

}  // namespace

void FileSet::commit() const {
    std::vector<std::pair<fs::path, fs::path>> written;  // (file, its scratch file)
    // Errors are ignored, since another failure is already on its way out. A scratch file that was
    // renamed is no longer under this name, so removing it does nothing.
    auto discard = [&] {
        std::error_code ec;
        for (const auto& p : written) fs::remove(p.second, ec);
    };
    // A folder in the place of a file would stop the renames half-way: refused first.
    for (const auto& entry : files_) {
        std::error_code ec;
        if (fs::is_directory(entry.first, ec))
            throw Refused(entry.first.string() + " is a directory; nothing was written");
    }
    try {
        for (const auto& [path, bytes] : files_) {
            std::error_code ec;
            if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
            if (ec) throw Refused("cannot create " + path.parent_path().string());
            written.emplace_back(path, write_scratch(path, bytes));
        }
        // Begins once the last scratch file is written, so a disk that fills up on the way leaves
        // the targets untouched. Files renamed before a failing rename keep their new contents.
        for (const auto& [p, scratch] : written) {
            std::error_code ec;
            fs::rename(scratch, p, ec);
            if (ec) throw Refused("cannot replace " + p.string() + ": " + ec.message());
        }
    } catch (...) {
        discard();
        throw;
    }
}

}  // namespace tvxdb
