// Files of the virtual PC, as the programs' BASIC-style file numbers: random-access record files,
// sequential text input (items, lines, characters) and text output with CR LF.
//
// Paths are in DOS form ("CTLDATA\A\CTL-7.3", "C:\WDATA\LIBRARY.W"): a drive letter becomes its
// TALVEX_DRIVE_x directory (unmapped: error 68), "\" becomes "/", and when no file of that exact
// name exists, one whose name differs only in letter case is used. Every failure is a
// pc::Failure with the programs' error number. Each operation counts for fault injection.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/folder_lock.h"

namespace pc {

class Faults;
struct Settings;

// Translates a DOS path to a host path (no case lookup). Throws Failure 68 for an unmapped
// drive letter, 64 for a name the host cannot hold (NUL bytes).
std::string translate_path(const std::string& dos_path, const Settings& settings);
// As above, then picks an existing entry that differs only in letter case, component by
// component, when the exact name does not exist.
std::string resolve_path(const std::string& dos_path, const Settings& settings);
// The entry of host directory `dir` that stands for `name`, as resolve_path picks it: `name`
// when it exists, else of the entries that differ from it only in letter case the first in
// byte order (so the choice does not depend on the directory's order); "" when there is none.
std::string entry_named(const std::string& dir, const std::string& name);

class RecordFile {
  public:
    // `fd` -1 stands for a file that does not exist and is only read: it has no records.
    // `write_refusal` is the errno a write gets when the file could only be opened for reading
    // (0 when it is open for writing).
    RecordFile(int fd, int record_length, std::string host_path, Faults& faults,
               int write_refusal = 0);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    int record_length() const { return record_length_; }
    // Whole records: file length / record length (a partial last record does not count).
    long record_count() const;
    // The file's length in bytes (whether it holds whole records).
    long byte_length() const;
    // Record n (from 1). A record (or part of one) past the end reads as zero bytes.
    std::vector<std::uint8_t> read(long record);
    // Writes exactly record_length bytes at record n (shorter data is padded with zero bytes).
    void write(long record, std::span<const std::uint8_t> bytes);
    // Whole records from record `first` on in one write, each counted as a write of its own
    // for fault injection (the records before an injected failure land, as one by one).
    void write_records(long first, std::span<const std::uint8_t> bytes);
    // Whether writes can reach the file (it was opened for reading and writing).
    bool writable() const { return write_refusal_ == 0; }
    // The file's length in bytes, and cutting it back to `bytes` (never longer than it is).
    std::int64_t size_bytes() const;
    void cut_to(std::int64_t bytes);
    // Waits until what was written is on the disk.
    void sync();
    int fd() const { return fd_; }
    const std::string& host_path() const { return host_path_; }

  private:
    int fd_;
    int record_length_;
    std::string host_path_;
    Faults& faults_;
    int write_refusal_;
    [[noreturn]] void refuse_write() const;
    void write_run(long first, std::span<const std::uint8_t> bytes);
};

// Sequential text input. Items follow the programs' INPUT # rules: blanks (and tabs) before an
// item are skipped; an item that begins with a double quote runs to the closing quote (quotes
// removed, commas kept) and what follows up to the next comma or line end is dropped; any other
// item runs to the next comma or line end (its trailing blanks removed). CR LF, CR or LF end a
// line. Reading past the end is error 62.
class TextInput {
  public:
    TextInput(int fd, std::string host_path, Faults& faults);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    std::string read_item();
    std::string read_line();  // without its line end
    // As read_line, for a line of at most `max_length` bytes: nullopt at a longer one, read no
    // further than its first max_length + 1 bytes (the rest of the file is not for reading).
    std::optional<std::string> read_line_within(std::size_t max_length);
    std::uint8_t read_char();  // one byte, line ends included
    bool eof();                // no byte left
    int fd() const { return fd_; }

  private:
    int fd_;
    std::string host_path_;
    Faults& faults_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    bool ended_ = false;  // the file (or its Ctrl-Z) has ended
    void refill();
    int peek();
    void end_line();
};

// Sequential text output; every line ends with CR LF.
class TextOutput {
  public:
    TextOutput(int fd, std::string host_path, Faults& faults);
    ~TextOutput();
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    void write_line(std::string_view text);  // text + CR LF, one write
    void write(std::string_view text);       // no line end
    void sync();                             // waits until what was written is on the disk
    int fd() const { return fd_; }
    const std::string& host_path() const { return host_path_; }

  private:
    int fd_;
    std::string host_path_;
    Faults& faults_;
};

// What a name stands for on the host, without following a link.
struct Entry {
    enum Kind { missing, ordinary, directory, link, other } kind = missing;
    bool own = false;        // owned by the user the program runs as
    std::int64_t bytes = 0;  // an ordinary file's length
    long names = 0;          // its hard links: more than one, and it has other names too
};

// File numbers 1 to 15, as the programs use them.
class Disk {
  public:
    Disk(const Settings& settings, Faults& faults);
    ~Disk();

    // Random access: opens (creating a missing file empty) as file `number`, for reading and
    // writing. A name that is a symbolic link is refused (75, the link named in the reason):
    // a database file is written only where it is, never through a link planted in its folder.
    // A file that may only be read still opens; a write to it fails with the system's reason.
    RecordFile& open_random(int number, const std::string& dos_path, int record_length);
    // Random access for reading only: nothing is created (a missing file reads as one of no
    // records) and nothing can be written.
    RecordFile& open_random_for_reading(int number, const std::string& dos_path, int record_length);
    TextInput& open_input(int number, const std::string& dos_path);    // 53 when missing
    TextOutput& open_output(int number, const std::string& dos_path);  // created or emptied
    TextOutput& open_append(int number, const std::string& dos_path);
    // A new file that is to replace `dos_path`: created under a unique name in the same folder,
    // exclusively (never through a link planted there). put_in_place puts it in place of
    // `dos_path` once it is written (synced, closed, renamed); discard_scratch removes it.
    TextOutput& open_scratch(int number, const std::string& dos_path);
    void put_in_place(int number);
    void discard_scratch(int number);
    // Removes scratch files of `dos_path` left by a program that was stopped while writing one
    // (or, without the folder's lock, one that another program is writing now).
    void remove_stale_scratch(const std::string& dos_path);
    // The host paths of the scratch files of `dos_path` there are.
    std::vector<std::string> stale_scratch(const std::string& dos_path) const;
    void close(int number);
    void close_all();

    RecordFile& random(int number);
    TextInput& input(int number);
    TextOutput& output(int number);

    void remove(const std::string& dos_path);  // KILL
    // NAME ... AS: replaces `to` when it exists. Not an operation of its own for fault
    // injection: it only ever follows the writes that made `from`.
    void rename(const std::string& from_dos_path, const std::string& to_dos_path);
    void make_dir(const std::string& dos_path);    // MKDIR: 75 when it exists
    void remove_dir(const std::string& dos_path);  // RMDIR
    // Whether an ordinary file (not a link) of that name exists. No operation of its own for
    // fault injection: it opens nothing.
    bool file_exists(const std::string& dos_path) const;
    // What `dos_path` is (its last name not followed when a link). No operation of its own.
    Entry entry(const std::string& dos_path) const;
    // Waits until the folder of `dos_path` holds its renames and removals on the disk.
    void sync_folder(const std::string& dos_path) const;

    // A random file adopted from a chained start (descriptor inherited from the caller).
    void adopt_random(int number, int fd, int record_length, const std::string& host_path);
    // Open random files as (number, fd, record length), for the hand-off at a chained start.
    std::vector<std::array<int, 3>> open_random_files() const;

    std::string host_path(const std::string& dos_path) const;  // resolve_path

    // The lock of the database folder `dos_folder` ("WDATA\", "CTLDATA", "" for the current
    // directory), pc/folder_lock.h: waits up to TALVEX_LOCK_WAIT seconds for another program's
    // lock, then fails with 70. A change lock needs a lock file that is an ordinary file (75
    // for a link or anything else); a shared lock where none can be had (a folder that may only
    // be read, a file system without locks) is no lock, as nobody can change the files there.
    FolderLock lock_folder(const std::string& dos_folder, LockKind kind);
    // Whether this disk holds the change lock of `dos_folder`.
    bool holds_change_lock(const std::string& dos_folder) const;
    // `notice` is told the folder (as the host names it) when a lock waits for another
    // program, and "" when the wait is over.
    void on_lock_wait(std::function<void(const std::string&)> notice);

  private:
    struct Slot;
    struct HeldLock {
        int id = 0;
        int fd = -1;
        std::uint64_t device = 0, inode = 0;  // of the lock file
        LockKind kind = LockKind::shared;
        int count = 0;  // the FolderLocks that hold it
    };
    friend class FolderLock;
    const Settings& settings_;
    Faults& faults_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<HeldLock> locks_;
    int last_lock_id_ = 0;
    std::function<void(const std::string&)> lock_notice_;
    Slot& slot(int number);
    // open_output and open_append: the text file opened with `flags` (O_TRUNC or O_APPEND).
    TextOutput& open_text_output(int number, const std::string& dos_path, int flags);
    void release_lock(int id);
};

}  // namespace pc
