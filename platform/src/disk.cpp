// Files of the virtual PC. Every operation first counts for fault injection (an injected
// failure therefore leaves the disk untouched), then makes its system calls; a failing system
// call becomes a pc::Failure through the one errno table. Writes that fail part-way are undone,
// so that nothing of a failed write stays on the disk.
#include "pc/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "pc/error.h"
#include "pc/faults.h"
#include "pc/interrupt.h"
#include "pc/settings.h"

namespace pc {
namespace {

constexpr int max_file_number = 15;
constexpr std::uint8_t end_of_text = 0x1A;  // Ctrl-Z ends a DOS text file

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// An entry of `dir` whose name differs from `name` only in letter case ("" when none); of
// several such entries the first in byte order, so the choice does not depend on the directory.
std::string entry_ignoring_case(const std::string& dir, const std::string& name) {
    std::string found;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return found;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry = e->d_name;
        if (same_ignoring_case(entry, name) && (found.empty() || entry < found)) found = entry;
    }
    ::closedir(d);
    return found;
}

// Writes all of `bytes` at `offset` (or at the end with offset < 0 on an O_APPEND file).
// On failure the file gets back its old length and bytes, and errno tells why.
bool write_fully(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    off_t old_size = st.st_size;
    off_t at = offset < 0 ? old_size : offset;
    // Only the bytes the write covers inside the old length have anything to put back.
    std::vector<std::uint8_t> old(
        at < old_size ? std::min(bytes.size(), static_cast<std::size_t>(old_size - at)) : 0);
    ssize_t old_n = old.empty() ? 0 : ::pread(fd, old.data(), old.size(), at);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = offset < 0 ? ::write(fd, bytes.data() + done, bytes.size() - done)
                               : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                          at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        int saved = n == 0 ? ENOSPC : errno;
        if (done > 0) {
            if (old_n > 0) (void)::pwrite(fd, old.data(), static_cast<std::size_t>(old_n), at);
            if (at + static_cast<off_t>(done) > old_size) (void)::ftruncate(fd, old_size);
        }
        if (offset < 0) (void)::lseek(fd, old_size, SEEK_SET);  // the next line goes at the end
        errno = saved;
        return false;
    }
    return true;
}

void sync_descriptor(int fd, const std::string& host_path) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // A file system that cannot sync (a pipe, some special ones) has nothing to wait for.
        if (errno == EINVAL || errno == EROFS) return;
        fail_from_errno(Operation::write, host_path);
    }
}

std::string folder_of(const std::string& host_path) {
    auto slash = host_path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : host_path.substr(0, slash);
}

// Syncs the folder that holds `host_path`, so that a rename or removal in it lasts.
void sync_descriptor_of_folder(const std::string& host_path) {
    std::string folder = folder_of(host_path);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail_from_errno(Operation::write, folder);
    try {
        sync_descriptor(fd, folder);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

[[noreturn]] void not_open(int number, const char* kind) {
    throw Failure(err::bad_file_mode,
                  "file " + std::to_string(number) + " is not open for " + kind);
}

void check_number(int number) {
    if (number < 1 || number > max_file_number)
        throw Failure(err::bad_file_number, "bad file number " + std::to_string(number));
}

}  // namespace

// ---- paths ----

std::string translate_path(const std::string& dos_path, const Settings& settings) {
    if (dos_path.empty()) throw Failure(err::bad_file_name, "empty file name");
    if (dos_path.find('\0') != std::string::npos)
        throw Failure(err::bad_file_name, "file name holds a NUL byte");
    std::string rest = dos_path;
    std::string host;
    unsigned char first = static_cast<unsigned char>(rest[0]);
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(first)) {
        std::size_t letter = static_cast<std::size_t>(std::toupper(first) - 'A');
        const std::string& dir = settings.drives[letter];
        if (dir.empty()) {
            // The host reason names the setting that cures it: a copied DOS installation often
            // keeps paths such as "C:\WDATA\" in its files.
            const std::string drive(1, static_cast<char>('A' + letter));
            throw Failure(err::device_unavailable, dos_path + ": drive " + drive +
                                                       ": is not mapped (set TALVEX_DRIVE_" +
                                                       drive + " to the folder it stands for)");
        }
        host = dir;
        rest = rest.substr(2);
        if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) host += '/';
    }
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return host + rest;
}

std::string entry_named(const std::string& dir, const std::string& name) {
    if (exists(dir + "/" + name)) return name;
    return entry_ignoring_case(dir, name);
}

std::string resolve_path(const std::string& dos_path, const Settings& settings) {
    std::string path = translate_path(dos_path, settings);
    if (exists(path)) return path;
    std::string resolved = path[0] == '/' ? "/" : "";
    bool lost = false;  // below a missing directory the rest is taken as written
    std::size_t start = 0;
    while (start < path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty()) continue;
        std::string sep = resolved.empty() || resolved.back() == '/' ? "" : "/";
        std::string candidate = resolved + sep + part;
        if (!lost && part != "." && part != "..") {
            std::string other = entry_named(resolved.empty() ? "." : resolved, part);
            if (other.empty())
                lost = true;
            else
                candidate = resolved + sep + other;
        }
        resolved = candidate;
    }
    if (path.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

// ---- record files ----

RecordFile::RecordFile(int fd, int record_length, std::string host_path, Faults& faults,
                       int write_refusal)
    : fd_(fd),
      record_length_(record_length),
      host_path_(std::move(host_path)),
      faults_(faults),
      write_refusal_(write_refusal) {}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

// A write to a file that could only be opened for reading: the system's own reason for that
// ("Read-only file system", "Permission denied"), not the descriptor's.
void RecordFile::refuse_write() const {
    if (write_refusal_ == EBADF)
        throw Failure(err::permission_denied,
                      "write " + host_path_ + ": the file is open for reading only");
    errno = write_refusal_;
    fail_from_errno(Operation::write, host_path_);
}

long RecordFile::record_count() const {
    return byte_length() / record_length_;
}

long RecordFile::byte_length() const {
    if (fd_ < 0) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail_from_errno(Operation::read, host_path_);
    return static_cast<long>(st.st_size);
}

std::vector<std::uint8_t> RecordFile::read(long record) {
    faults_.count(FaultOp::read);
    if (record < 1) throw Failure(err::bad_record_number, "record " + std::to_string(record));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(record_length_), 0);
    off_t at = static_cast<off_t>(record - 1) * record_length_;
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        ssize_t n =
            ::pread(fd_, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail_from_errno(Operation::read, host_path_);
        if (n == 0) break;  // past the end: the rest stays zero
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::int64_t RecordFile::size_bytes() const {
    if (fd_ < 0) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail_from_errno(Operation::read, host_path_);
    return st.st_size;
}

void RecordFile::cut_to(std::int64_t bytes) {
    if (bytes < 0 || bytes >= size_bytes()) return;
    if (!writable()) refuse_write();
    if (::ftruncate(fd_, static_cast<off_t>(bytes)) != 0)
        fail_from_errno(Operation::write, host_path_);
}

void RecordFile::sync() {
    if (!writable()) return;  // nothing was written
    sync_descriptor(fd_, host_path_);
}

void RecordFile::write(long record, std::span<const std::uint8_t> bytes) {
    faults_.count(FaultOp::write);
    if (record < 1) throw Failure(err::bad_record_number, "record " + std::to_string(record));
    if (!writable()) refuse_write();
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(record_length_), 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), whole.size()), whole.begin());
    off_t at = static_cast<off_t>(record - 1) * record_length_;
    if (!write_fully(fd_, whole, at)) fail_from_errno(Operation::write, host_path_);
}

void RecordFile::write_records(long first, std::span<const std::uint8_t> bytes) {
    const auto length = static_cast<std::size_t>(record_length_);
    if (bytes.size() % length != 0)
        throw std::invalid_argument("not whole records of " + std::to_string(record_length_));
    if (first < 1) throw Failure(err::bad_record_number, "record " + std::to_string(first));
    // Each record counts as a write of its own: where one is to fail, the ones before it land.
    const std::size_t count = bytes.size() / length;
    for (std::size_t k = 0; k < count; ++k) {
        try {
            faults_.count(FaultOp::write);
        } catch (const Failure&) {
            if (k > 0) write_run(first, bytes.first(k * length));
            throw;
        }
    }
    write_run(first, bytes);
}

void RecordFile::write_run(long first, std::span<const std::uint8_t> bytes) {
    if (!writable()) refuse_write();
    off_t at = static_cast<off_t>(first - 1) * record_length_;
    if (!write_fully(fd_, bytes, at)) fail_from_errno(Operation::write, host_path_);
}

// ---- text input ----

TextInput::TextInput(int fd, std::string host_path, Faults& faults)
    : fd_(fd), host_path_(std::move(host_path)), faults_(faults) {}

TextInput::~TextInput() {
    ::close(fd_);
}

// The next bytes of the file, a buffer at a time, so a file of any size is read in the same
// memory. A Ctrl-Z ends the text.
void TextInput::refill() {
    constexpr std::size_t chunk = 65536;
    buffer_.resize(chunk);
    pos_ = 0;
    ssize_t n = 0;
    do {
        n = ::read(fd_, buffer_.data(), chunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        buffer_.clear();
        fail_from_errno(Operation::read, host_path_);
    }
    buffer_.resize(static_cast<std::size_t>(n));
    auto eot = std::find(buffer_.begin(), buffer_.end(), end_of_text);
    if (eot != buffer_.end() || n == 0) ended_ = true;
    buffer_.erase(eot, buffer_.end());
}

int TextInput::peek() {
    while (pos_ >= buffer_.size() && !ended_) refill();
    return pos_ < buffer_.size() ? buffer_[pos_] : -1;
}

bool TextInput::eof() {
    return peek() < 0;
}

namespace {

bool at_line_end(int c) {
    return c == '\r' || c == '\n';
}

}  // namespace

std::string TextInput::read_item() {
    faults_.count(FaultOp::read);
    if (eof()) throw Failure(err::input_past_end, "input past end of " + host_path_);
    while (peek() == ' ' || peek() == '\t') ++pos_;
    std::string item;
    bool quoted = peek() == '"';
    if (quoted) {
        ++pos_;
        while (peek() >= 0 && peek() != '"' && !at_line_end(peek()))
            item += static_cast<char>(buffer_[pos_++]);
        if (peek() == '"') ++pos_;
    }
    // Up to the comma or line end: the item itself, or what is dropped after a quoted one.
    while (peek() >= 0 && peek() != ',' && !at_line_end(peek())) {
        if (!quoted) item += static_cast<char>(buffer_[pos_]);
        ++pos_;
    }
    if (peek() == ',') {
        ++pos_;
    } else if (peek() == '\r') {
        ++pos_;
        if (peek() == '\n') ++pos_;
    } else if (peek() == '\n') {
        ++pos_;
    }
    if (!quoted)
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    return item;
}

void TextInput::end_line() {
    if (peek() == '\r') {
        ++pos_;
        if (peek() == '\n') ++pos_;
    } else if (peek() == '\n') {
        ++pos_;
    }
}

std::string TextInput::read_line() {
    faults_.count(FaultOp::read);
    if (eof()) throw Failure(err::input_past_end, "input past end of " + host_path_);
    std::string line;
    while (peek() >= 0 && !at_line_end(peek())) line += static_cast<char>(buffer_[pos_++]);
    end_line();
    return line;
}

std::optional<std::string> TextInput::read_line_within(std::size_t max_length) {
    faults_.count(FaultOp::read);
    if (eof()) throw Failure(err::input_past_end, "input past end of " + host_path_);
    std::string line;
    while (peek() >= 0 && !at_line_end(peek())) {
        if (line.size() == max_length) return std::nullopt;
        line += static_cast<char>(buffer_[pos_++]);
    }
    end_line();
    return line;
}

std::uint8_t TextInput::read_char() {
    faults_.count(FaultOp::read);
    if (eof()) throw Failure(err::input_past_end, "input past end of " + host_path_);
    return buffer_[pos_++];
}

// ---- text output ----

TextOutput::TextOutput(int fd, std::string host_path, Faults& faults)
    : fd_(fd), host_path_(std::move(host_path)), faults_(faults) {}

TextOutput::~TextOutput() {
    ::close(fd_);
}

void TextOutput::write_line(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    write(line);
}

void TextOutput::sync() {
    sync_descriptor(fd_, host_path_);
}

void TextOutput::write(std::string_view text) {
    faults_.count(FaultOp::write);
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                        text.size());
    if (!write_fully(fd_, bytes, -1)) fail_from_errno(Operation::write, host_path_);
}

// ---- the file numbers ----

struct Disk::Slot {
    std::unique_ptr<RecordFile> random;
    std::unique_ptr<TextInput> input;
    std::unique_ptr<TextOutput> output;
    std::string scratch_target;  // host path a scratch file is to replace
    bool open() const { return random || input || output; }
};

Disk::Disk(const Settings& settings, Faults& faults) : settings_(settings), faults_(faults) {
    for (int i = 0; i < max_file_number; ++i) slots_.push_back(std::make_unique<Slot>());
}

Disk::~Disk() {
    for (const HeldLock& held : locks_) ::close(held.fd);
}

Disk::Slot& Disk::slot(int number) {
    check_number(number);
    return *slots_[static_cast<std::size_t>(number - 1)];
}

namespace {

// Only ordinary files are files to the programs: a directory, a pipe or a device (a name
// typed at a file prompt can be any of them, /dev/null or a link to /dev/zero too) is a
// path/file access error. `fd` was opened without waiting; reads and writes wait again.
int ordinary_file_only(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Failure(err::path_file_access, path + ": not an ordinary file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Only ordinary files are files to the programs: a directory, a pipe or a device (a name
// typed at a file prompt can be any of them) is a path/file access error. The open itself does
// not wait, so a pipe with no writer cannot hang the program.
int open_host(const std::string& path, int flags, Operation op) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) fail_from_errno(op, path);
    return ordinary_file_only(fd, path);
}

}  // namespace

namespace {

void check_record_length(int record_length) {
    if (record_length < 1 || record_length > 32767)
        throw std::invalid_argument("record length " + std::to_string(record_length));
}

// A database file is written only where it is: a name that is a link (to a file outside its
// folder, or to nothing yet) is refused, the link and where it points named in the reason.
[[noreturn]] void refuse_link(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    throw Failure(err::path_file_access, "open for writing " + (ec ? path : absolute) +
                                             ": a symbolic link" +
                                             (target.empty() ? "" : " to " + target) +
                                             "; a database file is written only where it is");
}

bool is_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

RecordFile& Disk::open_random(int number, const std::string& dos_path, int record_length) {
    check_record_length(record_length);
    Slot& s = slot(number);
    if (s.open()) throw Failure(err::file_already_open, "file " + std::to_string(number));
    faults_.count(FaultOp::open);
    std::string path = resolve_path(dos_path, settings_);
    constexpr int no_link = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | no_link, 0666);
    if (fd < 0 && errno == ELOOP && is_link(path)) refuse_link(path);
    // A file that may only be read still opens; a write to it fails with the reason it could
    // not be opened for writing.
    int refused = 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        refused = errno;
        if (exists(path)) fd = ::open(path.c_str(), O_RDONLY | no_link);
        if (fd < 0) errno = refused;
    }
    if (fd < 0) fail_from_errno(Operation::open_write, path);
    fd = ordinary_file_only(fd, path);
    s.random = std::make_unique<RecordFile>(fd, record_length, path, faults_, refused);
    return *s.random;
}

RecordFile& Disk::open_random_for_reading(int number, const std::string& dos_path,
                                          int record_length) {
    check_record_length(record_length);
    Slot& s = slot(number);
    if (s.open()) throw Failure(err::file_already_open, "file " + std::to_string(number));
    faults_.count(FaultOp::open);
    std::string path = resolve_path(dos_path, settings_);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A missing file reads as empty and is not created; a missing folder is still 76.
    if (fd < 0) {
        const int why = errno;
        if (why != ENOENT ||
            error_number_for(why, Operation::open_read, path) != err::file_not_found) {
            errno = why;
            fail_from_errno(Operation::open_read, path);
        }
    }
    if (fd >= 0) fd = ordinary_file_only(fd, path);
    s.random = std::make_unique<RecordFile>(fd, record_length, path, faults_, EBADF);
    return *s.random;
}

TextInput& Disk::open_input(int number, const std::string& dos_path) {
    Slot& s = slot(number);
    if (s.open()) throw Failure(err::file_already_open, "file " + std::to_string(number));
    faults_.count(FaultOp::open);
    std::string path = resolve_path(dos_path, settings_);
    int fd = open_host(path, O_RDONLY, Operation::open_read);
    s.input = std::make_unique<TextInput>(fd, path, faults_);
    return *s.input;
}

TextOutput& Disk::open_text_output(int number, const std::string& dos_path, int flags) {
    Slot& s = slot(number);
    if (s.open()) throw Failure(err::file_already_open, "file " + std::to_string(number));
    faults_.count(FaultOp::open);
    std::string path = resolve_path(dos_path, settings_);
    int fd = open_host(path, O_WRONLY | O_CREAT | flags, Operation::open_write);
    s.output = std::make_unique<TextOutput>(fd, path, faults_);
    interrupt::output_opened(path);
    return *s.output;
}

TextOutput& Disk::open_output(int number, const std::string& dos_path) {
    return open_text_output(number, dos_path, O_TRUNC);
}

TextOutput& Disk::open_append(int number, const std::string& dos_path) {
    return open_text_output(number, dos_path, O_APPEND);
}

namespace {

// The mode a file written in place of `target` gets: the target's own, or that of a new file.
mode_t replacing_mode(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TextOutput& Disk::open_scratch(int number, const std::string& dos_path) {
    Slot& s = slot(number);
    if (s.open()) throw Failure(err::file_already_open, "file " + std::to_string(number));
    faults_.count(FaultOp::open);
    std::string target = resolve_path(dos_path, settings_);
    std::string name = target + ".XXXXXX";
    // mkostemp creates the name exclusively: a link or file planted there is never opened.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) fail_from_errno(Operation::open_write, target);
    ::fchmod(fd, replacing_mode(target));
    s.output = std::make_unique<TextOutput>(fd, name, faults_);
    s.scratch_target = target;
    return *s.output;
}

void Disk::put_in_place(int number) {
    Slot& s = slot(number);
    if (!s.output || s.scratch_target.empty()) not_open(number, "a scratch file");
    std::string scratch = s.output->host_path();
    std::string target = s.scratch_target;
    try {
        s.output->sync();
    } catch (const Failure&) {
        discard_scratch(number);
        throw;
    }
    s.output.reset();
    s.scratch_target.clear();
    if (::rename(scratch.c_str(), target.c_str()) != 0) {
        int saved = errno;
        ::unlink(scratch.c_str());
        errno = saved;
        fail_from_errno(Operation::write, target);
    }
    sync_descriptor_of_folder(target);
}

void Disk::discard_scratch(int number) {
    Slot& s = slot(number);
    if (s.output && !s.scratch_target.empty()) {
        std::string scratch = s.output->host_path();
        s.output.reset();
        ::unlink(scratch.c_str());
    }
    close(number);
}

std::vector<std::string> Disk::stale_scratch(const std::string& dos_path) const {
    std::vector<std::string> found;
    std::string target;
    try {
        target = resolve_path(dos_path, settings_);
    } catch (const Failure&) {
        return found;  // no folder to look in (an unmapped drive)
    }
    std::string folder = folder_of(target);
    std::string prefix = target.substr(target.rfind('/') + 1) + ".";
    auto scratch_name = [&](std::string_view name) {
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
            return false;
        for (char c : name.substr(prefix.size()))
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        return true;
    };
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return found;
    while (dirent* e = ::readdir(d)) {
        if (!scratch_name(e->d_name)) continue;
        std::string path = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(path);
    }
    ::closedir(d);
    return found;
}

void Disk::remove_stale_scratch(const std::string& dos_path) {
    for (const std::string& path : stale_scratch(dos_path)) ::unlink(path.c_str());
}

void Disk::close(int number) {
    Slot& s = slot(number);
    if (s.output && !s.scratch_target.empty()) return discard_scratch(number);
    if (s.output) interrupt::output_closed();
    s.random.reset();
    s.input.reset();
    s.output.reset();
}

void Disk::close_all() {
    for (int n = 1; n <= max_file_number; ++n) close(n);
}

RecordFile& Disk::random(int number) {
    Slot& s = slot(number);
    if (!s.random) not_open(number, "random access");
    return *s.random;
}

TextInput& Disk::input(int number) {
    Slot& s = slot(number);
    if (!s.input) not_open(number, "input");
    return *s.input;
}

TextOutput& Disk::output(int number) {
    Slot& s = slot(number);
    if (!s.output) not_open(number, "output");
    return *s.output;
}

void Disk::remove(const std::string& dos_path) {
    faults_.count(FaultOp::remove);
    std::string path = resolve_path(dos_path, settings_);
    if (::unlink(path.c_str()) != 0) fail_from_errno(Operation::remove, path);
}

void Disk::rename(const std::string& from_dos_path, const std::string& to_dos_path) {
    std::string from = resolve_path(from_dos_path, settings_);
    std::string to = resolve_path(to_dos_path, settings_);
    if (::rename(from.c_str(), to.c_str()) != 0) fail_from_errno(Operation::write, to);
}

void Disk::make_dir(const std::string& dos_path) {
    faults_.count(FaultOp::mkdir);
    std::string path = resolve_path(dos_path, settings_);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (::mkdir(path.c_str(), 0777) != 0) fail_from_errno(Operation::make_dir, path);
}

void Disk::remove_dir(const std::string& dos_path) {
    faults_.count(FaultOp::rmdir);
    std::string path = resolve_path(dos_path, settings_);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (::rmdir(path.c_str()) != 0) fail_from_errno(Operation::remove_dir, path);
}

bool Disk::file_exists(const std::string& dos_path) const {
    struct stat st {};
    try {
        return ::lstat(resolve_path(dos_path, settings_).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    } catch (const Failure&) {
        return false;  // a name that cannot be a file (an unmapped drive) names none
    }
}

Entry Disk::entry(const std::string& dos_path) const {
    Entry e;
    struct stat st {};
    try {
        std::string path = resolve_path(dos_path, settings_);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (::lstat(path.c_str(), &st) != 0) return e;
    } catch (const Failure&) {
        return e;
    }
    e.kind = S_ISREG(st.st_mode)   ? Entry::ordinary
             : S_ISDIR(st.st_mode) ? Entry::directory
             : S_ISLNK(st.st_mode) ? Entry::link
                                   : Entry::other;
    e.own = st.st_uid == ::geteuid();
    e.names = static_cast<long>(st.st_nlink);
    e.bytes = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
    return e;
}

void Disk::sync_folder(const std::string& dos_path) const {
    sync_descriptor_of_folder(resolve_path(dos_path, settings_));
}

void Disk::adopt_random(int number, int fd, int record_length, const std::string& host_path) {
    Slot& s = slot(number);
    close(number);
    // Kept open across the exec by the caller; closed again at any later start.
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    const bool read_only = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
    s.random =
        std::make_unique<RecordFile>(fd, record_length, host_path, faults_, read_only ? EBADF : 0);
}

std::vector<std::array<int, 3>> Disk::open_random_files() const {
    std::vector<std::array<int, 3>> files;
    for (int n = 1; n <= max_file_number; ++n) {
        const Slot& s = *slots_[static_cast<std::size_t>(n - 1)];
        if (s.random && s.random->fd() >= 0)
            files.push_back({n, s.random->fd(), s.random->record_length()});
    }
    return files;
}

std::string Disk::host_path(const std::string& dos_path) const {
    return resolve_path(dos_path, settings_);
}

}  // namespace pc
