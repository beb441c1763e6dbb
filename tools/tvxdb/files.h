// Host file helpers of the tool: files found as the programs find them, whole-file, streamed and
// record reads, changes of a database as the programs make them (under the folder's lock,
// through its journal: DatabaseChange), and whole files written afresh through scratch files
// renamed into place (FileSet).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "records.h"
#include "tvx/journal.h"

namespace tvxdb {

namespace fs = std::filesystem;

// A refusal or failure the user is told about on standard error (exit status 1).
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `path` as the programs find a file: as written, or when there is no such entry, each
// folder and the name in another letter case where one exists ("wdata/library.w" for
// WDATA/LIBRARY.W). What matches nothing is kept as written.
fs::path found_path(const fs::path& path);
// Refused, saying the file is missing, when there is no such file.
void require_file(const fs::path& path);

std::string read_whole(const fs::path& path);  // Refused when it cannot be read
// False when there is no such file; Refused when there is one that cannot be read (no
// permission, an input/output error, not an ordinary file): that is never taken for absent.
bool read_if_exists(const fs::path& path, std::string& out);
// A file read as a stream, a buffer at a time, so that a file of any size costs the same
// memory. Refused as read_whole when it cannot be read.
class InputFile {
  public:
    explicit InputFile(const fs::path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    // Up to `size` bytes into `buffer`; 0 at the end.
    std::size_t read(char* buffer, std::size_t size);

  private:
    fs::path path_;
    int fd_;
};
// Whole records of a file, from its length (0 when absent).
long record_count(const fs::path& path, int record_length);
// Records `first` (from 0) to first + count - 1 of a record file, as far as they are there;
// only those bytes are read. Refused as read_if_exists; an absent file has no records.
std::vector<Bytes> read_records(const fs::path& path, int record_length, std::size_t first,
                                std::size_t count);

// A change of the database in `folder`, as the programs make one: from here to its end it holds
// the folder's change lock (waiting TALVEX_LOCK_WAIT seconds for another program, and saying so
// on standard error; then Refused: "FOLDER is in use by another program"), and a change left
// half-way there is put back first. `create_folder` makes a missing folder (a new database).
class DatabaseChange {
  public:
    explicit DatabaseChange(const fs::path& folder, bool create_folder = false);
    ~DatabaseChange();
    DatabaseChange(const DatabaseChange&) = delete;
    DatabaseChange& operator=(const DatabaseChange&) = delete;
    // Record writes to the files of the database, all or nothing through the folder's journal
    // (injected failures of TALVEX_FAULTS count as in the programs). Refused on failure, saying
    // what was and was not changed.
    void write(const std::vector<tvx::RecordWrite>& writes);
    // Records appended to `file` in large writes, with `in_place` records written too, all or
    // nothing (tvx::Append): `fill` adds the records; when it throws (a refused row), the files
    // get their old lengths and bytes back. Refused on failure as `write`.
    void append(const tvx::GrowingFile& file, const std::vector<tvx::RecordWrite>& in_place,
                const std::function<void(tvx::Append&)>& fill);

  private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// Reading the database in `folder`: its lock held shared while the object lives, so no change
// lands half-way under the reads. A change left half-way is not put back (only a program that
// changes the database does that): standard error says so, and the files are shown as they are.
class DatabaseReading {
  public:
    explicit DatabaseReading(const fs::path& folder);
    ~DatabaseReading();
    DatabaseReading(const DatabaseReading&) = delete;
    DatabaseReading& operator=(const DatabaseReading&) = delete;

  private:
    struct Held;
    std::unique_ptr<Held> held_;
};
// Appends the writes that turn `old_records` of file `name` into `new_records`: the records
// that differ or are new.
void add_changed_records(std::vector<tvx::RecordWrite>& writes, const std::string& name,
                         int record_length, const std::vector<Bytes>& old_records,
                         const std::vector<Bytes>& new_records);
// The whole records of a file's bytes (a partial last record is left out).
std::vector<Bytes> split_records(const std::string& bytes, int record_length);
std::string join_records(const std::vector<Bytes>& records);

// Whole files written afresh (the demo, an exported CSV): every file goes to a scratch file of
// its own first; only when all are written are they renamed into place. On any failure the
// scratch files are removed. Changes to a database go through DatabaseChange.
class FileSet {
  public:
    void add(const fs::path& path, std::string bytes);
    void add_records(const fs::path& path, const std::vector<Bytes>& records);
    void commit() const;
    const std::map<fs::path, std::string>& files() const { return files_; }

  private:
    std::map<fs::path, std::string> files_;
};

}  // namespace tvxdb
