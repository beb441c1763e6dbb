// Changes to record files that land whole or not at all: the rollback journal of a database.
//
// A change that spans several files (an import writes a study's value pages and record 2, and
// the study's size in the library) goes through `write_together`:
//   1. the old length of every file and the old bytes of every record about to change are
//      written to a scratch file, synced, and put in place as the journal "TALVEX.JNL" in the
//      database's folder (beside the library);
//   2. the records are written, and every file is synced;
//   3. the journal is removed.
// A failure on the way puts the old bytes back at once. Where that cannot be done (the program
// was killed, the power failed, the disk refuses), the journal stays, and `roll_back`, which
// every program that opens the library calls before anything else, puts them back. So the files
// hold either all their old bytes or all the new ones.
//
// The journal is written, applied and removed only under the folder's change lock
// (pc/folder_lock.h), so no program ever puts back another's change in flight. A journal is
// applied only when it is an ordinary file of this user naming ordinary files in its folder (or
// in a volume folder directly in it), none of them a link, at least as long as it says they
// were; any other is left in place and named in a failure 75.
//
// Files are named relative to the folder ("W-1-1", "A\CTL-7.3"); the journal holds only such
// names, so it is rolled back the same from any current directory. The journal uses file
// numbers 14 and 15 and leaves them closed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/folder_lock.h"
#include "tvx/bytes.h"

namespace pc {
class Disk;
class RecordFile;
}  // namespace pc

namespace tvx {

struct RecordWrite {
    std::string file;  // name relative to the folder
    int record_length = 0;
    long record = 0;  // from 1
    Bytes bytes;
};

// The journal of the database whose files lie under `folder` (a DataPath: "" for the current
// directory, or a prefix that ends in "\", "/" or ":").
std::string journal_file_name(const std::string& folder);

// Writes every record, all or nothing (above), under the folder's change lock (the caller's
// when it holds it, else its own). A pc::Failure is passed on after the old bytes are back (or,
// when they could not be put back, with the journal left for `roll_back`); failure 70 when the
// lock cannot be had.
void write_together(pc::Disk& disk, const std::string& folder,
                    const std::vector<RecordWrite>& writes);

// Puts back the old bytes of a journal left in `folder` and removes it, under the change lock.
// Returns false when there was none. A journal that may not be applied (above) is failure 75,
// and it and the files are left as they are.
bool roll_back(pc::Disk& disk, const std::string& folder);

// Whether a change was left half-way in `folder` (a journal is there). Touches nothing: for the
// commands that only read.
bool change_left(pc::Disk& disk, const std::string& folder);

// The journal's content and its text lines (pure; for the tests and the fuzz target).
struct JournalFile {
    std::string name;
    int record_length = 0;
    std::int64_t old_size = 0;  // bytes
};
struct JournalRecord {
    std::size_t file = 0;  // index into files
    long record = 0;
    Bytes old_bytes;  // record_length bytes
};
struct Journal {
    std::vector<JournalFile> files;
    std::vector<JournalRecord> records;
};
std::vector<std::string> journal_lines(const Journal& journal);
// nullopt for anything but a whole journal with safe names and sizes.
std::optional<Journal> parse_journal(const std::vector<std::string>& lines);

// A change of a program over several steps: from its start to its end it holds the folder's
// change lock (failure 70 when it cannot be had), and a change left half-way there is put back
// first. `journal_lengths` journals the present lengths of files about to grow; `done` puts
// them on the disk and removes the journal. A change that goes without `done` (a failure, the
// trap leaving the step) gets its old lengths back; one stopped by a kill leaves the journal for
// the next program that opens the database.
struct GrowingFile {
    std::string file;  // name relative to the folder
    int record_length = 0;
};
class Change {
  public:
    Change(pc::Disk& disk, std::string folder);
    ~Change();
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // `in_place` records about to be written over inside the files' present lengths are
    // journaled with their old bytes.
    void journal_lengths(const std::vector<GrowingFile>& files,
                         const std::vector<RecordWrite>& in_place = {});
    void done();
    void undo();  // the old lengths back now (a failure when they cannot be put back)

  private:
    pc::Disk& disk_;
    std::string folder_;
    pc::FolderLock lock_;
    std::optional<Journal> journal_;
    bool done_ = false;
};

// Many records appended to one file of a database, and a few records of its files written in
// place, all or nothing, as a Change: the journal holds the old lengths and the old bytes of
// the records written in place only, none of the appended ones, and the new records go out a
// large write at a time behind the old end (each counting as a write of its own for fault
// injection). Without `done` (a failure, a refused record, the end of the program) the old
// lengths and bytes come back. The file that grows is file number 13 while the append lasts.
class Append {
  public:
    Append(pc::Disk& disk, const std::string& folder, const GrowingFile& file,
           std::vector<RecordWrite> in_place);
    ~Append();
    Append(const Append&) = delete;
    Append& operator=(const Append&) = delete;

    long old_records() const { return first_ - 1; }  // whole records the file held
    void add(std::span<const std::uint8_t> record);  // one record of the file's length
    // The records left and those in place written, the files synced, the journal removed.
    void done();
    void undo();  // the old lengths and bytes back now (a file it made removed)

  private:
    Change change_;
    pc::Disk& disk_;
    std::string folder_;
    std::vector<RecordWrite> in_place_;
    std::string name_;
    pc::RecordFile* file_ = nullptr;
    bool created_ = false;  // the file did not exist before
    bool done_ = false;     // done or undone
    long first_ = 1;        // the first new record
    long next_ = 1;         // where the buffer's records go
    Bytes buffer_;
    void flush();
};

}  // namespace tvx
