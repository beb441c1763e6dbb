/*
 * Turns studies into CSV text and CSV rows back into study records, for two kinds of study told
 * apart by file name. Export takes the reading hold on the database, finds the study's entry in
 * its library, decodes the records with the sizes or layout found there and builds the whole text
 * in memory. Import takes the change hold first, then looks up the library, checks the header row
 * and works through the rows one at a time. Quality samples go to the append as they are read,
 * while Weibull values are gathered in memory and written at the end. A problem found on the way
 * is thrown as Refused, with row and line when a data row is at fault.
 */
#include "transfer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "csv.h"
#include "files.h"
#include "locate.h"
#include "records.h"
#include "text.h"
#include "tvx/weibull_db.h"

namespace tvxdb {

namespace {

// A file's name as the journal of `folder` holds it ("W-1-1", "A/CTL-7.3").
std::string relative_name(const fs::path& file, const fs::path& folder) {
    // A library given as a bare name has an empty parent path; the file's path then already starts
    // at the working folder and is used unchanged.
    return folder.empty() ? file.string() : file.lexically_relative(folder).string();
}

bool is_weibull_name(const fs::path& path) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test in
    // either case: "w-1-1" passes, "A/CTL-7.3" does not. Names that fail are handled as quality
    // studies.
    return upper(path.filename().string()).rfind("W-", 0) == 0;
}

// ---- quality --------------------------------------------------------------------------------

std::vector<std::string> quality_header(int nchar, int n) {
    // Export writes this list and import demands it, so the two stay in step. For 2
    // characteristics of sample size 2 it gives the four fixed names, then c1 flag, c1 x1, c1 x2,
    // c2 flag, c2 x1, c2 x2.
    std::vector<std::string> header{"sample", "date", "time", "remark"};
    for (int c = 1; c <= nchar; ++c) {
        const std::string prefix = "c" + std::to_string(c) + " ";
        header.push_back(prefix + "flag");
        for (int j = 1; j <= n; ++j) header.push_back(prefix + "x" + std::to_string(j));
    }
    return header;
}

std::string quality_export(const fs::path& path) {
    const QualityStudyPath where = locate_quality_study(path);
    // Held until the function returns, so that the product's sizes and the study decoded with them
    // are read under the same hold.
    const DatabaseReading reading(where.library.parent_path());
    const LibraryRecord product = product_of_study(where);
    const int nchar = product.CharCount, n = product.SampleSize;
    const auto records = split_records(read_whole(path), study_record_length(nchar));
    std::string out = csv_line(quality_header(nchar, n));
    // Record 0 is the study's header, so sample k is record k and the count starts at 1; a study
    // with its header alone exports just the header row.
    for (std::size_t k = 1; k < records.size(); ++k) {
        const SampleRecord s = tvx::decode_sample(records[k], nchar, n);
        std::vector<std::string> row{std::to_string(k), to_utf8(trim_right(s.Date)),
                                     to_utf8(trim_right(s.Time)), to_utf8(trim_right(s.Remark))};
        for (const CharacteristicBlock& b : s.blocks) {
            row.push_back(to_utf8(std::string(1, b.Flag)));
            // An unset reading becomes an empty cell, which import turns back into the marker, so
            // the marker's number never shows up in the CSV.
            for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
                row.push_back(is_not_set(b.Measurement[j]) ? "" : float_text(b.Measurement[j]));
        }
        out += csv_line(row);
    }
    return out;
}

// A field in a message: in quotes, cut to its first 40 characters (at a whole UTF-8 character)
// with its length told, so a huge field never fills the terminal.
std::string quoted(const std::string& value) {
    constexpr std::size_t shown = 40;
    if (value.size() <= shown) return "\"" + value + "\"";
    // If byte 40 is a UTF-8 continuation byte, the cut moves back to the lead byte of that
    // character. With a two-byte character at bytes 39 and 40 it ends at 39, and the character is
    // left out whole. The length told is in bytes of the full value.
    std::size_t cut = shown;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + value.substr(0, cut) + "...\" (" + std::to_string(value.size()) + " bytes)";
}

// A row error names the data row (1 = first row after the header) and its line in the file.
[[noreturn]] void bad_row(std::size_t row, const CsvRow& csv, const std::string& why) {
    throw Refused("row " + std::to_string(row) + " (line " + std::to_string(csv.line) +
                  "): " + why + "; nothing was written");
}

// Converts first and measures afterwards, because the width is that of the stored field in code
// page 437 bytes: an é is two bytes in UTF-8 but counts as one here. The result is not padded.
std::string checked_text(const std::string& value, std::size_t width, const std::string& what,
                         std::size_t row, const CsvRow& csv) {
    const auto cp437 = to_cp437(value);
    if (!cp437)
        bad_row(row, csv, what + " " + quoted(value) + " has a character outside the PC set");
    if (cp437->size() > width)
        bad_row(row, csv,
                what + " " + quoted(value) + " is longer than " + std::to_string(width) +
                    " characters");
    return *cp437;
}

float checked_real(const std::string& value, const std::string& what, std::size_t row,
                   const CsvRow& csv) {
    const auto number = parse_number(value);
    if (!number) bad_row(row, csv, what + " " + quoted(value) + " is not a number");
    // The range is tested while the number is still a double, since converting a double beyond the
    // float range is undefined in C++. 1e39 is refused here; negative numbers are held to the same
    // limit.
    if (std::fabs(*number) > FLT_MAX)
        bad_row(row, csv, what + " " + quoted(value) + " is beyond single precision");
    return static_cast<float>(*number);
}

// Reads the header row, which must name `expected`.
void check_header(CsvReader& csv, const std::vector<std::string>& expected) {
    std::string wanted;
    for (const std::string& name : expected) wanted += (wanted.empty() ? "" : ",") + name;
    CsvRow header;
    if (!csv.next(header)) throw Refused("the file is empty; the header row must be: " + wanted);
    const std::vector<std::string>& got = header.fields;
    // The count is compared first, and the loop below stops on its result, so expected is never
    // indexed past its end. Names match in any case and with blanks around them.
    bool same = got.size() == expected.size();
    for (std::size_t k = 0; same && k < got.size(); ++k)
        same = upper(trim(got[k])) == upper(expected[k]);
    if (!same)
        throw Refused("line " + std::to_string(header.line) +
                      ": the header row must be: " + wanted);
}

// A row past the study's room is refused as soon as it is read.
void check_room(std::size_t row, const CsvRow& csv, std::size_t total, std::size_t room,
                const char* what) {
    if (total > room)
        bad_row(row, csv,
                "the study would hold " + std::to_string(total) + " " + what +
                    "; a study holds at most " + std::to_string(room));
}

// Builds one sample from a row, checking the field count first so that the fixed indexes and the
// running index below stay inside the row.
SampleRecord quality_row(const CsvRow& csv, std::size_t row, int expected_sample, int nchar,
                         int n) {
    // Four leading fields, then a flag and n readings per characteristic: 2 characteristics of
    // sample size 5 need 4 + 2 * 6 = 16 fields.
    const std::size_t width = 4 + static_cast<std::size_t>(nchar * (1 + n));
    const std::string layout = std::to_string(nchar) + " characteristic" + (nchar == 1 ? "" : "s") +
                               " of sample size " + std::to_string(n);
    if (csv.fields.size() > width)
        bad_row(row, csv,
                std::to_string(csv.fields.size()) + " fields: too many measurements for " + layout +
                    " (" + std::to_string(width) + " fields)");
    if (csv.fields.size() < width)
        bad_row(row, csv,
                std::to_string(csv.fields.size()) + " fields, " + std::to_string(width) + " for " +
                    layout);
    const std::string& number = csv.fields[0];
    // An unreadable number gives nullopt, which compares unequal to any int, so text such as "abc"
    // is refused by the same test as a wrong number.
    if (!trim(number).empty() && parse_whole(number) != expected_sample)
        bad_row(row, csv,
                "sample " + quoted(number) + " should be " + std::to_string(expected_sample) +
                    " (or left empty)");
    SampleRecord s;
    s.Date = checked_text(csv.fields[1], 10, "date", row, csv);
    s.Time = checked_text(csv.fields[2], 5, "time", row, csv);
    s.Remark = checked_text(csv.fields[3], 20, "remark", row, csv);
    std::size_t at = 4;
    for (int c = 1; c <= nchar; ++c) {
        const std::string name = "c" + std::to_string(c);
        const auto flag = to_cp437(csv.fields[at]);
        if (!flag || flag->size() != 1)
            bad_row(row, csv, name + " flag " + quoted(csv.fields[at]) + " is not one character");
        ++at;
        CharacteristicBlock b;
        b.Flag = (*flag)[0];
        // Readings start out as not set, so an empty cell needs no more than being skipped.
        b.Measurement.fill(not_set_marker);
        int given = 0;
        // The field index moves on in the loop header, so the continue for an empty cell still
        // steps to the next field.
        for (int j = 1; j <= n; ++j, ++at) {
            const std::string& cell = csv.fields[at];
            const std::string what = name + " x" + std::to_string(j);
            if (trim(cell).empty()) continue;
            if (b.Flag != 'T')
                bad_row(row, csv, what + " holds a measurement but the flag is not T");
            b.Measurement[static_cast<std::size_t>(j - 1)] = checked_real(cell, what, row, csv);
            ++given;
        }
        // A "T" block is charted; with no reading at all it would chart the marker values.
        if (b.Flag == 'T' && given == 0)
            bad_row(row, csv, name + " has the flag T but no measurement (use S for no data)");
        s.blocks.push_back(b);
    }
    return s;
}

// Counts samples without the study's header record, so a full study file has 32767 records.
constexpr std::size_t max_samples = 32766;

// Adds the CSV's samples to a quality study, creating the study when its number is the next one
// free in the product.
void quality_import(CsvReader& csv, const fs::path& path, bool append) {
    const QualityStudyPath where = locate_quality_study(path);
    // Taken before the product is read, because its StudyCount is checked here and may be written
    // back raised by one.
    DatabaseChange change(where.library.parent_path());
    const LibraryRecord product = product_of_study(where);
    const int nchar = product.CharCount, n = product.SampleSize;
    // With 3 studies in the product, studies 1 to 3 can be filled and study 4 is created, but
    // study 5 is refused.
    if (where.study > product.StudyCount + 1)
        throw Refused("product " + std::to_string(where.item) + " has " +
                      std::to_string(product.StudyCount) + " studies; study " +
                      std::to_string(where.study) + " would leave a gap");
    check_header(csv, quality_header(nchar, n));
    const int length = study_record_length(nchar);
    const long records = record_count(path, length);
    // One record is the header alone, which still counts as an empty study.
    if (records > 1 && !append)
        throw Refused(path.string() + " already holds " + std::to_string(records - 1) +
                      " samples (use --append to add behind them)");
    const fs::path folder = where.library.parent_path();
    std::vector<tvx::RecordWrite> library;
    // The library record changes only for a new study. It is passed along with the append so that
    // the count and the samples belong to one change.
    if (where.study == product.StudyCount + 1) {
        LibraryRecord updated = product;
        updated.StudyCount = where.study;
        library.push_back({relative_name(where.library, folder), quality_library_record_length,
                           where.item, tvx::encode_library_record(updated)});
    }
    // The samples go behind the old ones as they are read; a refused row takes them back.
    change.append({relative_name(path, folder), length}, library, [&](tvx::Append& study) {
        // A file without records needs its header first, since readers take record 0 as the header
        // and sample 1 as record 1.
        if (study.old_records() == 0) study.add(tvx::encode_study_header({}, nchar));
        // Leaves the header out of the count, and the max keeps a new file at 0 instead of -1.
        // With 13 old records there are 12 samples, so the first CSV row becomes sample 13.
        const auto existing = static_cast<std::size_t>(std::max(study.old_records() - 1, 0L));
        CsvRow row;
        for (std::size_t r = 1; csv.next(row); ++r) {
            check_room(r, row, existing + r, max_samples, "samples");
            const int sample = static_cast<int>(existing + r);
            study.add(tvx::encode_sample(quality_row(row, r, sample, nchar, n), nchar, n));
        }
    });
}

// ---- Weibull --------------------------------------------------------------------------------

struct WeibullPlace {
    // What the library says about one study. The part's record is kept raw beside its decoded form
    // because import changes the study's size in those bytes and writes them back.
    WeibullStudyPath where;
    bool current = true;
    Bytes part_record;
    tvx::PartRecord part;
};

// The folder of a Weibull study's database (that of its LIBRARY.W).
fs::path weibull_folder(const fs::path& path) {
    return locate_weibull_study(path).library.parent_path();
}

// The study's place in LIBRARY.W, from the library's header and the part's record alone (read
// under the caller's lock of the database).
WeibullPlace weibull_place(const fs::path& path) {
    WeibullPlace place;
    place.where = locate_weibull_study(path);
    const fs::path& library = place.where.library;
    // The layout must be known before the part's record is decoded, as it decides how the bytes
    // are read.
    place.current = current_layout(library);
    const std::vector<Bytes> header_record =
        read_records(library, tvx::library_record_length, 0, 1);
    if (header_record.empty()) throw Refused(library.string() + " holds no header record");
    const tvx::LibraryHeader header = tvx::decode_library_header(header_record[0]);
    const int p = place.where.part, s = place.where.study;
    // The header is record 0, so part p is read at index p. A part beyond PartCount, or one whose
    // record cannot be had from a short file, ends up as an empty list and the same refusal.
    const std::vector<Bytes> part_record =
        p <= header.PartCount
            ? read_records(library, tvx::library_record_length, static_cast<std::size_t>(p), 1)
            : std::vector<Bytes>{};
    if (part_record.empty()) throw Refused(library.string() + " has no part " + std::to_string(p));
    place.part_record = part_record[0];
    place.part = tvx::decode_part(place.part_record,
                                  place.current ? tvx::Layout::current : tvx::Layout::older);
    if (s > static_cast<int>(place.part.studies.size()))
        throw Refused("part " + std::to_string(p) + " has no study " + std::to_string(s));
    return place;
}

// Record 1, record 2 and the six value pages: all a Weibull study file holds.
std::vector<Bytes> weibull_study_file(const fs::path& path) {
    return read_records(path, tvx::study_record_length, 0, 2 + 6);
}

std::string weibull_export(const fs::path& path) {
    const DatabaseReading reading(weibull_folder(path));
    const WeibullPlace place = weibull_place(path);
    // The study file is decoded with the layout found for the library, so the two are taken to
    // share one.
    const tvx::StudyValues study = read_weibull_study(
        weibull_study_file(path), place.current ? tvx::Layout::current : tvx::Layout::older);
    std::string out = csv_line({"value", "state"});
    // The values decide the number of rows; where the state text is shorter, the missing states
    // are exported as a blank.
    for (std::size_t k = 0; k < study.TestValue.size(); ++k)
        out +=
            csv_line({float_text(study.TestValue[k]),
                      to_utf8(k < study.ValueState.size() ? study.ValueState.substr(k, 1) : " ")});
    return out;
}

// The states other than C and F, each with the number of rows that had it, in the order they
// came; a study keeps them, and any state but C counts as a failure.
struct OtherStates {
    // A list searched from the front instead of a map, which keeps the order of first appearance
    // for the note.
    std::vector<std::pair<char, int>> counts;
    void add(char state) {
        for (auto& [c, n] : counts)
            if (c == state) {
                ++n;
                return;
            }
        counts.emplace_back(state, 1);
    }
    // Three rows with S and one with X end the text with: "S" in 3 rows, "X" in 1 row. With no
    // such states the result is empty and the user is told nothing.
    std::string note() const {
        if (counts.empty()) return {};
        std::string out =
            "states kept as given and counted as failures (only C marks a "
            "suspension):";
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const auto& [c, n] = counts[k];
            out += std::string(k ? "," : "") + " " + quoted(to_utf8(std::string(1, c))) + " in " +
                   std::to_string(n) + (n == 1 ? " row" : " rows");
        }
        return out;
    }
};

// A state as stored: c and f are taken as C and F.
char stored_state(char state) {
    return state == 'c' ? 'C' : state == 'f' ? 'F' : state;
}

// A value and its state from a row of a Weibull study's CSV.
std::pair<float, char> weibull_row(const CsvRow& csv, std::size_t row) {
    // The state is not trimmed, so a field of one blank is a state of its own while an empty field
    // is refused. Zero is allowed as a value.
    if (csv.fields.size() != 2)
        bad_row(row, csv, std::to_string(csv.fields.size()) + " fields, 2 expected (value,state)");
    const float value = checked_real(csv.fields[0], "value", row, csv);
    if (value < 0) bad_row(row, csv, "value " + quoted(csv.fields[0]) + " is negative (an age)");
    const auto state = to_cp437(csv.fields[1]);
    if (!state || state->size() != 1)
        bad_row(row, csv, "state " + quoted(csv.fields[1]) + " is not one character");
    return {value, (*state)[0]};
}

// Collects old and new values in one study in memory, then hands over the study's records and the
// part's record together; a refused row throws before that write is reached.
std::string weibull_import(CsvReader& csv, const fs::path& path, bool append) {
    DatabaseChange change(weibull_folder(path));
    WeibullPlace place = weibull_place(path);
    if (!place.current)
        throw Refused(place.where.library.string() +
                      " is in the older layout; values are imported into the current layout only");
    check_header(csv, {"value", "state"});
    const std::vector<Bytes> old_records = weibull_study_file(path);
    tvx::StudyValues study = read_weibull_study(old_records, tvx::Layout::current);
    if (!study.TestValue.empty() && !append)
        throw Refused(path.string() + " already holds " + std::to_string(study.TestValue.size()) +
                      " values (use --append to add behind them)");
    // Pads missing old states so that each state sits at the index of its value. With 5 values but
    // 3 states, the first new state would otherwise land on the fourth value.
    study.ValueState.resize(study.TestValue.size(), ' ');
    // A file with fewer than two records has no second record to carry over, so a new one is made
    // with empty texts.
    if (old_records.size() < 2) study.record2 = new_weibull_header("", "");
    OtherStates others;
    CsvRow row;
    for (std::size_t r = 1; csv.next(row); ++r) {
        // The size already includes the rows taken so far, so one more is the total with this row.
        check_room(r, row, study.TestValue.size() + 1,
                   static_cast<std::size_t>(current_layout_capacity), "values");
        const auto [value, state] = weibull_row(row, r);
        const char stored = stored_state(state);
        // Tested after c and f are folded, so lower-case forms are not reported to the user.
        if (stored != 'C' && stored != 'F') others.add(stored);
        study.TestValue.push_back(value);
        study.ValueState += stored;
    }
    Bytes& part_record = place.part_record;
    // Changes the size inside the raw part record, and a false result stops the import before the
    // write.
    if (!tvx::set_study_size(part_record, tvx::Layout::current, place.where.study,
                             static_cast<int>(study.TestValue.size())))
        throw Refused("part " + std::to_string(place.where.part) + " has no room for study " +
                      std::to_string(place.where.study));
    // An existing first record is carried over from the old file; a new study starts with a blank
    // one.
    const Bytes record1 =
        old_records.empty() ? Bytes(tvx::study_record_length, ' ') : old_records[0];
    const fs::path folder = place.where.library.parent_path();
    std::vector<tvx::RecordWrite> writes;
    add_changed_records(writes, relative_name(path, folder), tvx::study_record_length, old_records,
                        weibull_study_records(record1, study, tvx::Layout::current));
    // Record numbers in a write count from 1 while reads count from 0, hence the + 1: part 3 is
    // read at index 3 and written as record 4.
    writes.push_back({relative_name(place.where.library, folder), tvx::library_record_length,
                      place.where.part + 1, part_record});
    change.write(writes);
    return others.note();
}

}  // namespace

std::string export_csv(const fs::path& study) {
    return is_weibull_name(study) ? weibull_export(study) : quality_export(study);
}

std::string import_csv(const fs::path& csv, const fs::path& study, bool append) {
    InputFile file(csv);
    // The reader draws its input through a reference to file, so file has to be declared first and
    // outlive it. Rows are thus read while the import runs.
    CsvReader rows([&file](char* buffer, std::size_t size) { return file.read(buffer, size); });
    if (is_weibull_name(study)) return weibull_import(rows, study, append);
    quality_import(rows, study, append);
    return {};
}

}  // namespace tvxdb
