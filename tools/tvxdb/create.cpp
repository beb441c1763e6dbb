#include "create.h"

#include <cstdlib>

#include "files.h"
#include "locate.h"
#include "pc/clock.h"
#include "records.h"
#include "text.h"
#include "tvx/weibull_db.h"

namespace tvxdb {

namespace {

// The most parts a library takes: the import program's part prompt has three digits.
constexpr int max_parts = 999;

// A text option in code page 437, at most `width` characters; `what` names it in a refusal.
std::string field_text(const std::string& value, std::size_t width, const std::string& what) {
    const auto cp437 = to_cp437(value);
    if (!cp437) throw Refused(what + " \"" + value + "\" has a character outside the PC set");
    if (cp437->size() > width)
        throw Refused(what + " \"" + value + "\" is longer than " + std::to_string(width) +
                      " characters; nothing was written");
    return *cp437;
}

void refuse_directory(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw Refused(path.string() + " is a directory; nothing was written");
}

// A date text mm-dd-yyyy with a month 1 to 12 and a day 1 to 31.
void check_date(const std::string& date) {
    bool ok = date.size() == 10 && date[2] == '-' && date[5] == '-';
    for (std::size_t k = 0; ok && k < date.size(); ++k)
        if (k != 2 && k != 5) ok = date[k] >= '0' && date[k] <= '9';
    if (ok) {
        const int month = std::stoi(date.substr(0, 2)), day = std::stoi(date.substr(3, 2));
        ok = month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }
    if (!ok) throw Refused("date \"" + date + "\" is not a date MM-DD-YYYY; nothing was written");
}

bool has_bytes(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec) && fs::file_size(file, ec) != 0;
}

struct Library {
    fs::path path;
    bool exists = false;  // with a header record
    tvx::LibraryHeader header;
    long records = 0;
};

// LIBRARY.W as it stands; an absent or empty file is a new library in the current layout.
Library open_library(const fs::path& path) {
    refuse_directory(path);
    roll_back_folder(path.parent_path());
    Library lib;
    lib.path = path;
    const std::vector<Bytes> header = read_records(path, tvx::library_record_length, 0, 1);
    lib.records = record_count(path, tvx::library_record_length);
    if (header.empty() && has_bytes(path))
        throw Refused(path.string() + " holds no header record; nothing was written");
    lib.exists = !header.empty();
    lib.header = lib.exists ? tvx::decode_library_header(header[0]) : tvx::LibraryHeader{0, 'T'};
    if (lib.header.layout() != tvx::Layout::current)
        throw Refused(path.string() +
                      " is in the older layout; parts and studies are added in the current "
                      "layout only; nothing was written");
    return lib;
}

std::string relative_to(const fs::path& file, const fs::path& folder) {
    return folder.empty() ? file.string() : file.lexically_relative(folder).string();
}

// The journal's writes; a file `created` by them that the refusal left empty is removed, so a
// change that did not land leaves nothing behind.
void write_creating(const fs::path& folder, const std::vector<tvx::RecordWrite>& writes,
                    const fs::path& created) {
    const bool existed = fs::exists(created);
    try {
        write_records_together(folder, writes);
    } catch (const Refused&) {
        std::error_code ec;
        if (!existed && !has_bytes(created)) fs::remove(created, ec);
        throw;
    }
}

}  // namespace

std::string today() {
    const char* fixed = std::getenv("TALVEX_CLOCK");
    const pc::Clock clock(fixed != nullptr && std::string(fixed).size() >= 10
                              ? std::optional<std::string>(fixed)
                              : std::nullopt);
    return clock.date_text();
}

int new_weibull_part(const fs::path& path, const std::string& part_number,
                     const std::string& char_tested) {
    tvx::PartRecord part;
    part.PartNumber = field_text(part_number, 16, "part number");
    part.CharTested = field_text(char_tested, 10, "characteristic tested");
    if (trim(part.PartNumber).empty())
        throw Refused("the part number is empty; nothing was written");
    const Library lib = open_library(path);
    const int parts = lib.header.PartCount;
    if (parts < 0 || parts >= max_parts)
        throw Refused(path.string() + " is full: it holds " + std::to_string(parts) +
                      " parts, a library takes " + std::to_string(max_parts) +
                      "; nothing was written");
    const int position = parts + 1;
    tvx::LibraryHeader header = lib.header;
    header.PartCount = position;
    const Bytes part_record = tvx::encode_part(part, tvx::Layout::current);
    if (!lib.exists) {
        FileSet files;
        files.add_records(path, {tvx::encode_library_header(header), part_record});
        files.commit();
        return position;
    }
    const Bytes old_header = read_records(path, tvx::library_record_length, 0, 1)[0];
    const fs::path folder = path.parent_path();
    const std::string name = relative_to(path, folder);
    write_records_together(folder, {{name, tvx::library_record_length, 1,
                                     tvx::encode_library_header(header, old_header)},
                                    {name, tvx::library_record_length, position + 1, part_record}});
    return position;
}

int new_weibull_study(const fs::path& path, int part, const std::string& date) {
    check_date(date);
    const Library lib = open_library(path);
    if (!lib.exists) throw Refused("cannot read " + path.string() + ": No such file or directory");
    const int parts = tvx::usable_part_count(lib.header, lib.records);
    if (part < 1 || part > parts)
        throw Refused(path.string() + " has no part " + std::to_string(part) + " (it holds " +
                      std::to_string(parts) + "); nothing was written");
    const Bytes old_record =
        read_records(path, tvx::library_record_length, static_cast<std::size_t>(part), 1).at(0);
    tvx::PartRecord record = tvx::decode_part(old_record, tvx::Layout::current);
    const int capacity = tvx::part_study_capacity(tvx::Layout::current);
    if (record.PartStudyCount >= capacity)
        throw Refused("part " + std::to_string(part) + " is full: it holds " +
                      std::to_string(record.PartStudyCount) + " studies, a part takes " +
                      std::to_string(capacity) + "; nothing was written");
    const int study = static_cast<int>(record.studies.size()) + 1;
    const fs::path folder = path.parent_path();
    const fs::path file =
        find_beside(folder, "W-" + std::to_string(part) + "-" + std::to_string(study));
    refuse_directory(file);
    if (has_bytes(file))
        throw Refused(file.string() + " exists and holds data that " + path.string() +
                      " does not list; nothing was written");
    record.studies.push_back({date, 0});
    record.PartStudyCount = study;
    const std::string study_name = relative_to(file, folder);
    write_creating(folder,
                   {{study_name, tvx::study_record_length, 1, Bytes(tvx::study_record_length, ' ')},
                    {study_name, tvx::study_record_length, 2, new_weibull_header("", "")},
                    {relative_to(path, folder), tvx::library_record_length, part + 1,
                     tvx::encode_part(record, tvx::Layout::current)}},
                   file);
    return study;
}

}  // namespace tvxdb
