// The rollback journal. Its text, one item a line:
//     TALVEX JOURNAL 1
//     FILE <record length> <old length in bytes> <name>        one line per file
//     RECORD <file, from 1> <record> <old bytes in hex>         one line per record
//     END <number of FILE and RECORD lines>
// The journal only ever appears whole (it is written under a scratch name, synced and then
// renamed), so a journal without its END line or with anything unexpected in it is not one
// this system wrote, and nothing is done with it.
#include "tvx/journal.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "pc/disk.h"
#include "pc/encoding.h"
#include "pc/error.h"
#include "pc/folder_lock.h"
#include "pc/interrupt.h"

namespace tvx {
namespace {

constexpr int file_number = 14;     // the record file being changed or restored
constexpr int journal_number = 15;  // the journal itself
constexpr const char* heading = "TALVEX JOURNAL 1";
constexpr std::size_t max_files = 16;
constexpr std::size_t max_records = 1024;
constexpr std::int64_t max_journal_bytes = 4 << 20;
constexpr std::int64_t max_old_size = std::int64_t{1} << 40;

// Closes a file number on every way out of a block.
struct Closing {
    pc::Disk& disk;
    int number;
    ~Closing() { disk.close(number); }
};

std::string hex_of(const Bytes& bytes) {
    std::string out;
    out.reserve(2 * bytes.size());
    for (std::uint8_t b : bytes) {
        out += pc::hex_digits[b >> 4];
        out += pc::hex_digits[b & 15];
    }
    return out;
}

std::optional<Bytes> bytes_of_hex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = pc::hex_value(text[2 * i]), lo = pc::hex_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

// A name inside the folder: no drive, no leading separator, no "..", no control bytes.
bool safe_name(std::string_view name) {
    if (name.empty() || name.size() > 255 || name[0] == '\\' || name[0] == '/') return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size()) {
            auto byte = static_cast<unsigned char>(name[i]);
            if (byte < 32 || byte == 127 || name[i] == ':') return false;
            if (name[i] != '\\' && name[i] != '/') continue;
        }
        std::string_view part = name.substr(start, i - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = i + 1;
    }
    return true;
}

// Splits "a b rest": the next blank-ended word, or the whole rest when `last`.
std::string_view next_word(std::string_view& line, bool last = false) {
    if (last) {
        std::string_view all = line;
        line = {};
        return all;
    }
    auto blank = line.find(' ');
    std::string_view word = line.substr(0, blank);
    line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
    return word;
}

template <typename T>
bool number_in(std::string_view word, T low, T high, T& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc{} && end == word.data() + word.size() && out >= low && out <= high;
}

std::optional<JournalFile> parse_file_line(std::string_view rest) {
    JournalFile f;
    if (!number_in<int>(next_word(rest), 1, 32767, f.record_length)) return std::nullopt;
    if (!number_in<std::int64_t>(next_word(rest), 0, max_old_size, f.old_size)) return std::nullopt;
    f.name = std::string(next_word(rest, true));
    if (!safe_name(f.name)) return std::nullopt;
    return f;
}

std::optional<JournalRecord> parse_record_line(std::string_view rest,
                                               const std::vector<JournalFile>& files) {
    JournalRecord r;
    if (files.empty() || !number_in<std::size_t>(next_word(rest), 1, files.size(), r.file))
        return std::nullopt;
    r.file -= 1;
    if (!number_in<long>(next_word(rest), 1, 1L << 30, r.record)) return std::nullopt;
    std::optional<Bytes> bytes = bytes_of_hex(next_word(rest, true));
    if (!bytes || bytes->size() != static_cast<std::size_t>(files[r.file].record_length))
        return std::nullopt;
    r.old_bytes = std::move(*bytes);
    return r;
}

std::string path_of(const std::string& folder, const std::string& name) {
    return folder + name;
}

// The journal's files in the order of their first write, each opened once.
std::size_t file_index(Journal& journal, const RecordWrite& w) {
    for (std::size_t i = 0; i < journal.files.size(); ++i) {
        if (journal.files[i].name != w.file) continue;
        if (journal.files[i].record_length != w.record_length)
            throw std::invalid_argument(w.file + " written with two record lengths");
        return i;
    }
    if (!safe_name(w.file)) throw std::invalid_argument("\"" + w.file + "\" is outside the folder");
    journal.files.push_back({w.file, w.record_length, 0});
    return journal.files.size() - 1;
}

bool has_record(const Journal& journal, std::size_t file, long record) {
    for (const JournalRecord& r : journal.records)
        if (r.file == file && r.record == record) return true;
    return false;
}

// The journal of `writes` and of the files about to grow: the files' lengths and the old bytes
// of every record to change.
Journal old_state(pc::Disk& disk, const std::string& folder, const std::vector<RecordWrite>& writes,
                  const std::vector<GrowingFile>& growing = {}) {
    Journal journal;
    for (const GrowingFile& g : growing) file_index(journal, {g.file, g.record_length, 1, {}});
    for (const RecordWrite& w : writes) file_index(journal, w);
    for (std::size_t i = 0; i < journal.files.size(); ++i) {
        JournalFile& f = journal.files[i];
        Closing closing{disk, file_number};
        pc::RecordFile& file =
            disk.open_random(file_number, path_of(folder, f.name), f.record_length);
        f.old_size = file.size_bytes();
        for (const RecordWrite& w : writes) {
            // A record from the old end on goes when the file is cut back to its old length.
            if (w.file != f.name || has_record(journal, i, w.record) ||
                (w.record - 1) * std::int64_t{f.record_length} >= f.old_size)
                continue;
            journal.records.push_back({i, w.record, file.read(w.record)});
        }
    }
    return journal;
}

void put_journal(pc::Disk& disk, const std::string& folder, const Journal& journal) {
    Closing closing{disk, journal_number};
    pc::TextOutput& out = disk.open_scratch(journal_number, journal_file_name(folder));
    for (const std::string& line : journal_lines(journal)) out.write_line(line);
    disk.put_in_place(journal_number);
    pc::interrupt::change_begun(folder);
}

void apply(pc::Disk& disk, const std::string& folder, const Journal& journal,
           const std::vector<RecordWrite>& writes) {
    for (const JournalFile& f : journal.files) {
        Closing closing{disk, file_number};
        pc::RecordFile& file =
            disk.open_random(file_number, path_of(folder, f.name), f.record_length);
        for (const RecordWrite& w : writes)
            if (w.file == f.name) file.write(w.record, w.bytes);
        file.sync();
    }
}

void remove_journal(pc::Disk& disk, const std::string& folder) {
    disk.remove(journal_file_name(folder));
    disk.sync_folder(journal_file_name(folder));
    pc::interrupt::change_ended();
}

// Puts every old record back, cuts every file to its old length, then removes the journal.
void restore(pc::Disk& disk, const std::string& folder, const Journal& journal) {
    for (std::size_t i = 0; i < journal.files.size(); ++i) {
        const JournalFile& f = journal.files[i];
        if (disk.entry(path_of(folder, f.name)).kind == pc::Entry::missing) continue;
        Closing closing{disk, file_number};
        pc::RecordFile& file =
            disk.open_random(file_number, path_of(folder, f.name), f.record_length);
        for (const JournalRecord& r : journal.records)
            if (r.file == i && (r.record - 1) * std::int64_t{f.record_length} < f.old_size)
                file.write(r.record, r.old_bytes);
        file.cut_to(f.old_size);
        file.sync();
    }
    remove_journal(disk, folder);
}

std::optional<Journal> read_journal(pc::Disk& disk, const std::string& name) {
    Closing closing{disk, journal_number};
    pc::TextInput& in = disk.open_input(journal_number, name);
    std::vector<std::string> lines;
    while (!in.eof() && lines.size() <= max_files + max_records + 2)
        lines.push_back(in.read_line());
    return parse_journal(lines);
}

// Why a journal's file may not be put back ("" when it may): it lies directly in the folder or
// in a folder directly in it (a quality database's volume), nothing on the way is a link, and
// it is at least as long as the journal says it was.
std::string unfit_file(pc::Disk& disk, const std::string& folder, const JournalFile& f) {
    const auto separator = f.name.find_first_of("\\/");
    if (separator != std::string::npos) {
        if (f.name.find_first_of("\\/", separator + 1) != std::string::npos)
            return "it names " + f.name + ", which is not in its folder";
        const std::string inner = f.name.substr(0, separator);
        if (disk.entry(path_of(folder, inner)).kind != pc::Entry::directory)
            return "it names " + f.name + ", and " + inner + " is not a folder (a link?)";
    }
    const pc::Entry e = disk.entry(path_of(folder, f.name));
    if (e.kind == pc::Entry::missing) {
        if (f.old_size == 0) return "";  // made by the change: nothing to put back
        return "it names " + f.name + ", which is missing";
    }
    if (e.kind != pc::Entry::ordinary)
        return "it names " + f.name + ", which is " +
               (e.kind == pc::Entry::link ? "a link" : "not an ordinary file");
    // A hard link may be the name here of a file that lives elsewhere.
    if (e.names > 1) return "it names " + f.name + ", which has other names (a hard link)";
    if (e.bytes < f.old_size)
        return "it says " + f.name + " held " + std::to_string(f.old_size) +
               " bytes, and it holds " + std::to_string(e.bytes);
    return "";
}

// The journal of `folder` when it may be applied; a failure 75 naming it and why when not.
Journal checked_journal(pc::Disk& disk, const std::string& folder) {
    const std::string name = journal_file_name(folder);
    auto refuse = [&](const std::string& why) {
        throw pc::Failure(pc::err::path_file_access,
                          disk.host_path(name) + ": " + why + "; left in place, not applied");
    };
    const pc::Entry e = disk.entry(name);
    if (e.kind != pc::Entry::ordinary) refuse("not an ordinary file");
    if (!e.own) refuse("not a file of this user");
    if (e.bytes > max_journal_bytes) refuse("longer than a journal can be");
    std::optional<Journal> journal = read_journal(disk, name);
    if (!journal) refuse("not a whole journal of this system");
    for (const JournalFile& f : journal->files) {
        const std::string why = unfit_file(disk, folder, f);
        if (!why.empty()) refuse(why);
    }
    return *journal;
}

}  // namespace

std::string journal_file_name(const std::string& folder) {
    return folder + "TALVEX.JNL";
}

std::vector<std::string> journal_lines(const Journal& journal) {
    std::vector<std::string> lines{heading};
    for (const JournalFile& f : journal.files)
        lines.push_back("FILE " + std::to_string(f.record_length) + " " +
                        std::to_string(f.old_size) + " " + f.name);
    for (const JournalRecord& r : journal.records)
        lines.push_back("RECORD " + std::to_string(r.file + 1) + " " + std::to_string(r.record) +
                        " " + hex_of(r.old_bytes));
    lines.push_back("END " + std::to_string(journal.files.size() + journal.records.size()));
    return lines;
}

std::optional<Journal> parse_journal(const std::vector<std::string>& lines) {
    if (lines.size() < 2 || lines.front() != heading) return std::nullopt;
    Journal journal;
    for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
        std::string_view rest = lines[k];
        std::string_view kind = next_word(rest);
        if (kind == "FILE" && journal.records.empty() && journal.files.size() < max_files) {
            std::optional<JournalFile> f = parse_file_line(rest);
            if (!f) return std::nullopt;
            journal.files.push_back(std::move(*f));
        } else if (kind == "RECORD" && journal.records.size() < max_records) {
            std::optional<JournalRecord> r = parse_record_line(rest, journal.files);
            if (!r) return std::nullopt;
            journal.records.push_back(std::move(*r));
        } else {
            return std::nullopt;
        }
    }
    std::size_t items = 0;
    std::string_view end = lines.back();
    if (next_word(end) != "END" || !number_in<std::size_t>(end, 0, max_files + max_records, items))
        return std::nullopt;
    if (items != journal.files.size() + journal.records.size()) return std::nullopt;
    return journal;
}

void write_together(pc::Disk& disk, const std::string& folder,
                    const std::vector<RecordWrite>& writes) {
    const pc::FolderLock lock = disk.lock_folder(folder, pc::LockKind::change);
    roll_back(disk, folder);
    Journal journal = old_state(disk, folder, writes);
    put_journal(disk, folder, journal);
    try {
        apply(disk, folder, journal, writes);
        remove_journal(disk, folder);
    } catch (const pc::Failure&) {
        try {
            restore(disk, folder, journal);
        } catch (const pc::Failure&) {
            // The journal stays; the next program that opens the library puts the bytes back.
        }
        throw;
    }
}

bool change_left(pc::Disk& disk, const std::string& folder) {
    return disk.entry(journal_file_name(folder)).kind != pc::Entry::missing;
}

bool roll_back(pc::Disk& disk, const std::string& folder) {
    const std::string name = journal_file_name(folder);
    // Without a journal or a scratch one there is nothing to wait for: most starts are these.
    if (!disk.holds_change_lock(folder) && !change_left(disk, folder) &&
        disk.stale_scratch(name).empty())
        return false;
    // Under the lock a journal is no other program's change in flight: one left by a program
    // that ended before its change was done.
    const pc::FolderLock lock = disk.lock_folder(folder, pc::LockKind::change);
    disk.remove_stale_scratch(name);  // a journal that was never put in place
    if (!change_left(disk, folder)) return false;
    restore(disk, folder, checked_journal(disk, folder));
    return true;
}

Change::Change(pc::Disk& disk, std::string folder)
    : disk_(disk),
      folder_(std::move(folder)),
      lock_(disk.lock_folder(folder_, pc::LockKind::change)) {
    roll_back(disk_, folder_);
}

Change::~Change() {
    if (journal_ && !done_) {
        try {
            restore(disk_, folder_, *journal_);
        } catch (const pc::Failure&) {
            // The journal stays; the next program that opens the database puts the bytes back.
        }
    }
}

void Change::journal_lengths(const std::vector<GrowingFile>& files,
                             const std::vector<RecordWrite>& in_place) {
    Journal journal = old_state(disk_, folder_, in_place, files);
    put_journal(disk_, folder_, journal);
    journal_ = std::move(journal);
}

void Change::undo() {
    if (!journal_ || done_) return;
    restore(disk_, folder_, *journal_);
    done_ = true;
}

void Change::done() {
    if (!journal_ || done_) return;
    for (const JournalFile& f : journal_->files) {
        Closing closing{disk_, file_number};
        disk_.open_random(file_number, path_of(folder_, f.name), f.record_length).sync();
    }
    remove_journal(disk_, folder_);
    done_ = true;
}

}  // namespace tvx

namespace tvx {

namespace {
constexpr int append_number = 13;               // the file that grows, open while the append lasts
constexpr std::size_t batch_bytes = 256 << 10;  // records written at once
}  // namespace

Append::Append(pc::Disk& disk, const std::string& folder, const GrowingFile& file,
               std::vector<RecordWrite> in_place)
    : change_(disk, folder), disk_(disk), folder_(folder), in_place_(std::move(in_place)) {
    name_ = file.file;
    created_ = disk_.entry(path_of(folder_, name_)).kind == pc::Entry::missing;
    file_ = &disk_.open_random(append_number, path_of(folder_, file.file), file.record_length);
    try {
        const std::int64_t size = file_->size_bytes();
        first_ = next_ = static_cast<long>(size / file.record_length) + 1;
        // A part of a record at the end is written over by the first new one: it is kept.
        std::vector<RecordWrite> kept = in_place_;
        if (size % file.record_length != 0)
            kept.push_back({file.file, file.record_length, next_, {}});
        change_.journal_lengths({file}, kept);
    } catch (...) {
        disk_.close(append_number);
        throw;
    }
    buffer_.reserve(batch_bytes);
}

Append::~Append() {
    try {
        undo();
    } catch (const pc::Failure&) {
        // The journal stays; the next program that opens the database puts the bytes back.
    }
    disk_.close(append_number);
}

void Append::add(std::span<const std::uint8_t> record) {
    if (record.size() != static_cast<std::size_t>(file_->record_length()))
        throw std::invalid_argument("a record of " + std::to_string(record.size()) + " bytes");
    buffer_.insert(buffer_.end(), record.begin(), record.end());
    if (buffer_.size() >= batch_bytes) flush();
}

void Append::flush() {
    if (buffer_.empty()) return;
    file_->write_records(next_, buffer_);
    next_ += static_cast<long>(buffer_.size()) / file_->record_length();
    buffer_.clear();
}

void Append::done() {
    flush();
    for (const RecordWrite& w : in_place_) {
        if (w.file == name_) {
            file_->write(w.record, w.bytes);
            continue;
        }
        Closing closing{disk_, file_number};
        disk_.open_random(file_number, path_of(folder_, w.file), w.record_length)
            .write(w.record, w.bytes);
    }
    disk_.close(append_number);
    change_.done();
    done_ = true;
}

// The old lengths and bytes back; a file the append made is removed again.
void Append::undo() {
    if (done_) return;
    disk_.close(append_number);
    change_.undo();
    done_ = true;
    if (created_) {
        try {
            disk_.remove(path_of(folder_, name_));
        } catch (const pc::Failure&) {
            // An empty file stays: it holds no records.
        }
    }
}

}  // namespace tvx
