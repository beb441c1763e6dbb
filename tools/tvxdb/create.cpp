/*
 * Adds one part, study or product to a Weibull or quality database and returns its number. The
 * four public functions go much the same way: they check the texts they were given, open a
 * DatabaseChange on the database's folder, read the library to see how much it holds, and number
 * the new item behind the last. Only then do they encode the records and write them in one step.
 * The change is opened before the library is read, so that the count a number rests on is read
 * under the database's lock. Refusals are thrown as Refused.
 */
#include "create.h"

#include <cmath>
#include <cstdlib>

#include "csv.h"
#include "files.h"
#include "locate.h"
#include "pc/clock.h"
#include "records.h"
#include "text.h"
#include "tvx/quality_db.h"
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
    // The length comes first so that positions 2 and 5 exist, and the loop lets only digits
    // through, so the two stoi calls below cannot throw. 13-01-1994 has the right shape and fails
    // on its month.
    bool ok = date.size() == 10 && date[2] == '-' && date[5] == '-';
    for (std::size_t k = 0; ok && k < date.size(); ++k)
        if (k != 2 && k != 5) ok = date[k] >= '0' && date[k] <= '9';
    if (ok) {
        const int month = std::stoi(date.substr(0, 2)), day = std::stoi(date.substr(3, 2));
        ok = month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }
    if (!ok) throw Refused("date \"" + date + "\" is not a date MM-DD-YYYY; nothing was written");
}

// Tells a file with data from an absent or empty one. When the size of an existing file cannot be
// read, file_size gives the largest unsigned value, so the file counts as holding data and is
// neither written over nor removed.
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
    Library lib;
    lib.path = path;
    // Reading counts records from 0, so this asks for the header alone. A file that has bytes but
    // gives no header is refused below; taken for a new library, it would be written over.
    const std::vector<Bytes> header = read_records(path, tvx::library_record_length, 0, 1);
    lib.records = record_count(path, tvx::library_record_length);
    if (header.empty() && has_bytes(path))
        throw Refused(path.string() + " holds no header record; nothing was written");
    lib.exists = !header.empty();
    // A new library starts with a header of no parts, and that header goes through the same layout
    // check as a stored one, so its letter has to be one that layout() reports as current.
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

// The journal's writes; a file of `created` that did not exist before and that a refusal left
// empty is removed, so a change that did not land leaves nothing behind.
void write_creating(DatabaseChange& change, const std::vector<tvx::RecordWrite>& writes,
                    const std::vector<fs::path>& created) {
    // Which files are new has to be noted before the write; afterwards one it created looks like
    // one that was there.
    std::vector<fs::path> fresh;
    for (const fs::path& file : created)
        if (!fs::exists(file)) fresh.push_back(file);
    try {
        change.write(writes);
    } catch (const Refused&) {
        std::error_code ec;
        // Only a new file that is still empty goes; one with bytes stays. The error code keeps a
        // failing remove from replacing the refusal that is passed on.
        for (const fs::path& file : fresh)
            if (!has_bytes(file)) fs::remove(file, ec);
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

// The new part's place follows from PartCount. With 4 parts stored it becomes part 5, the header
// is rewritten with the count 5, and the part goes into record 6, because record 1 is the header.
int new_weibull_part(const fs::path& path, const std::string& part_number,
                     const std::string& char_tested) {
    tvx::PartRecord part;
    part.PartNumber =
        field_text(part_number, tvx::width_of(tvx::part_layout, "PartNumber"), "part number");
    part.CharTested = field_text(char_tested, tvx::width_of(tvx::part_layout, "CharTested"),
                                 "characteristic tested");
    if (trim(part.PartNumber).empty())
        throw Refused("the part number is empty; nothing was written");
    refuse_directory(path);
    DatabaseChange change(path.parent_path(), true);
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
    // Without a library there is no record to change, so the header, already counting this part,
    // and the part itself are committed as a whole new file. The DatabaseChange stays open until
    // the function returns.
    if (!lib.exists) {
        FileSet files;
        files.add_records(path, {tvx::encode_library_header(header), part_record});
        files.commit();
        return position;
    }
    const Bytes old_header = read_records(path, tvx::library_record_length, 0, 1)[0];
    const fs::path folder = path.parent_path();
    const std::string name = relative_to(path, folder);
    change.write(
        {{name, tvx::library_record_length, 1, tvx::encode_library_header(header, old_header)},
         {name, tvx::library_record_length, position + 1, part_record}});
    return position;
}

int new_weibull_study(const fs::path& path, int part, const std::string& date) {
    check_date(date);
    refuse_directory(path);
    DatabaseChange change(path.parent_path());
    const Library lib = open_library(path);
    // open_library takes a missing file for a new library, which suits adding a part; a study
    // needs a part that is already there.
    if (!lib.exists) throw Refused("cannot read " + path.string() + ": No such file or directory");
    const int parts = tvx::usable_part_count(lib.header, lib.records);
    if (part < 1 || part > parts)
        throw Refused(path.string() + " has no part " + std::to_string(part) + " (it holds " +
                      std::to_string(parts) + "); nothing was written");
    // Reading counts from 0 and the header is record 0, so part 3 is read at 3. The write below
    // counts from 1 and puts the same record at part + 1, that is 4.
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
    const fs::path file = find_beside(folder, tvx::study_file_name("", part, study));
    refuse_directory(file);
    // The part does not list this study yet, so data under its file name is unknown to the library
    // and would be lost by writing. An empty file of that name is accepted and filled.
    if (has_bytes(file))
        throw Refused(file.string() + " exists and holds data that " + path.string() +
                      " does not list; nothing was written");
    record.studies.push_back({date, 0});
    record.PartStudyCount = study;
    const std::string study_name = relative_to(file, folder);
    // The study file starts with a record of blanks and has its header in record 2. Only this file
    // is named as created, since the library was found to exist above.
    write_creating(change,
                   {{study_name, tvx::study_record_length, 1, Bytes(tvx::study_record_length, ' ')},
                    {study_name, tvx::study_record_length, 2, new_weibull_header("", "")},
                    {relative_to(path, folder), tvx::library_record_length, part + 1,
                     tvx::encode_part(record, tvx::Layout::current)}},
                   {file});
    return study;
}

// ---- quality -------------------------------------------------------------------------------

namespace {

// The most products of a library and studies of a product: the quality programs' item and study
// fields take three digits.
constexpr int max_items = 999;

// The order is the column numbering: characteristic_row reads cells by these positions, and
// refusals take the column's name from here. Moving a name means changing the indexes there too.
const std::vector<std::string> char_columns{"name",   "description", "nominal", "plus",  "minus",
                                            "digits", "decimals",    "lcl x",   "ucl x", "ucl r"};
constexpr std::size_t required_char_columns = 7;  // the control limits may be left out

std::string column_list() {
    std::string list;
    for (const std::string& c : char_columns) list += (list.empty() ? "" : ",") + c;
    return list;
}

[[noreturn]] void bad_char_row(std::size_t row, const CsvRow& csv, const std::string& why) {
    throw Refused("characteristic " + std::to_string(row) + " (line " + std::to_string(csv.line) +
                  "): " + why + "; nothing was written");
}

// A real of the row, or the not-set marker when the cell is empty.
float optional_real(const CsvRow& csv, std::size_t row, std::size_t column) {
    // A row of seven fields has no columns 7 to 9; the size test comes first so that they read as
    // not set instead of being indexed.
    if (column >= csv.fields.size() || trim(csv.fields[column]).empty()) return not_set_marker;
    const auto value = parse_number(csv.fields[column]);
    // The bound keeps the value inside the range of a float, which ends near 3.4028e38; converting
    // a double beyond it would be undefined.
    if (!value || std::fabs(*value) > 3.4e38)
        bad_char_row(row, csv,
                     char_columns[column] + " \"" + csv.fields[column] + "\" is not a number");
    return static_cast<float>(*value);
}

int small_whole(const CsvRow& csv, std::size_t row, std::size_t column) {
    const auto value = parse_whole(csv.fields[column]);
    if (!value || *value < 0 || *value > 9)
        bad_char_row(row, csv,
                     char_columns[column] + " \"" + csv.fields[column] + "\" is not 0 to 9");
    return *value;
}

std::string row_text(const CsvRow& csv, std::size_t row, std::size_t column, std::size_t width) {
    const auto cp437 = to_cp437(csv.fields[column]);
    if (!cp437)
        bad_char_row(row, csv, char_columns[column] + " has a character outside the PC set");
    if (cp437->size() > width)
        bad_char_row(row, csv,
                     char_columns[column] + " \"" + csv.fields[column] + "\" is longer than " +
                         std::to_string(width) + " characters");
    return *cp437;
}

CharacteristicRecord characteristic_row(const CsvRow& csv, std::size_t row) {
    const std::size_t n = csv.fields.size();
    // Exactly seven or ten fields pass, so the fixed indexes below are all in range. A row that
    // stops after one or two of the control limits is refused; a single limit is left out by an
    // empty cell.
    if (n != required_char_columns && n != char_columns.size())
        bad_char_row(row, csv,
                     std::to_string(n) + " fields; the columns are " + column_list() +
                         " (the last three may be left out)");
    CharacteristicRecord r;
    r.CharName = row_text(csv, row, 0, tvx::width_of(tvx::characteristic_layout, "CharName"));
    if (trim(r.CharName).empty()) bad_char_row(row, csv, "the name is empty");
    r.CharDescription =
        row_text(csv, row, 1, tvx::width_of(tvx::characteristic_layout, "CharDescription"));
    r.Nominal = optional_real(csv, row, 2);
    r.PlusTolerance = optional_real(csv, row, 3);
    r.MinusTolerance = optional_real(csv, row, 4);
    r.DigitsLeft = small_whole(csv, row, 5);
    r.DecimalPlaces = small_whole(csv, row, 6);
    r.StoredValues.fill(not_set_marker);
    // Columns 7, 8 and 9 land in slots 2, 3 and 4 of StoredValues; the other slots keep the marker
    // from the fill.
    for (std::size_t k = 0; k < 3; ++k) r.StoredValues[2 + k] = optional_real(csv, row, 7 + k);
    return r;
}

// The characteristics of a product from their CSV: a header row, then one row each.
std::vector<CharacteristicRecord> characteristics_of(const std::string& text) {
    const std::vector<CsvRow> rows = parse_csv(text);
    if (rows.empty())
        throw Refused("the characteristics file is empty; its columns are " + column_list());
    const std::vector<std::string>& header = rows[0].fields;
    bool same = header.size() == required_char_columns || header.size() == char_columns.size();
    for (std::size_t k = 0; same && k < header.size(); ++k)
        same = upper(trim(header[k])) == upper(char_columns[k]);
    if (!same)
        throw Refused("line " + std::to_string(rows[0].line) + ": the header row must be: " +
                      column_list() + " (the last three may be left out)");
    if (rows.size() < 2 || rows.size() - 1 > static_cast<std::size_t>(max_characteristics))
        throw Refused("the characteristics file holds " + std::to_string(rows.size() - 1) +
                      " characteristics; a product has 1 to 10; nothing was written");
    std::vector<CharacteristicRecord> out;
    for (std::size_t r = 1; r < rows.size(); ++r) out.push_back(characteristic_row(rows[r], r));
    return out;
}

std::string checked_kind(const std::string& kind) {
    const std::string k = upper(kind);
    if (k != "CTL" && k != "MVG") throw Refused("kind \"" + kind + "\" is neither CTL nor MVG");
    return k;
}

char checked_volume(const std::string& volume) {
    const std::string v = upper(volume);
    if (v.size() != 1 || v[0] < 'A' || v[0] > 'J')
        throw Refused("volume \"" + volume + "\" is not a letter A to J");
    return v[0];
}

// The files of one kind and volume of a quality database below `folder` (its DataPath).
struct QualityPlace {
    fs::path folder;  // <KIND>DATA: the journal's folder
    fs::path library;
    std::string kind;
    char volume = 'A';
    fs::path in_volume(const std::string& relative) const {
        return folder.parent_path() / relative;
    }
};

// Kind and volume are checked before they become parts of a path. For kind ctl and volume b the
// library is looked for as CTL-LIB.B in CTLDATA below the data folder.
QualityPlace quality_place(const fs::path& data, const std::string& kind,
                           const std::string& volume) {
    QualityPlace p;
    p.kind = checked_kind(kind);
    p.volume = checked_volume(volume);
    p.folder = find_beside(data, p.kind + "DATA");
    p.library = find_beside(p.folder, p.kind + "-LIB." + std::string(1, p.volume));
    refuse_directory(p.library);
    return p;
}

// A file of the volume folder as the programs find it ("A/CTL-7" below <KIND>DATA).
fs::path volume_file(const QualityPlace& p, const std::string& name) {
    return find_beside(find_beside(p.folder, std::string(1, p.volume)), name);
}

void refuse_held(const fs::path& file, const fs::path& library) {
    refuse_directory(file);
    if (has_bytes(file))
        throw Refused(file.string() + " exists and holds data that " + library.string() +
                      " does not list; nothing was written");
}

std::string name_in(const QualityPlace& p, const fs::path& file) {
    return relative_to(file, p.folder);
}

}  // namespace

int new_product(const fs::path& data, const std::string& volume, const NewProduct& product) {
    LibraryRecord record;
    record.Status = "   ";
    record.ProductText =
        field_text(product.product, tvx::width_of(tvx::library_layout, "ProductText"), "product");
    if (trim(record.ProductText).empty())
        throw Refused("the product is empty; nothing was written");
    record.IdentificationText =
        field_text(product.identification, tvx::width_of(tvx::library_layout, "IdentificationText"),
                   "identification");
    record.StudyLabel1 = field_text(
        product.study_label, tvx::width_of(tvx::library_layout, "StudyLabel1"), "study label");
    if (product.sample_size < 1 || product.sample_size > max_sample_size)
        throw Refused("sample size " + std::to_string(product.sample_size) +
                      " is outside 1 to 6; nothing was written");
    record.SampleSize = product.sample_size;
    // The CSV is parsed before the change is opened, so a bad row is refused before the database
    // is touched.
    const std::vector<CharacteristicRecord> chars = characteristics_of(product.characteristics_csv);
    record.CharCount = static_cast<int>(chars.size());
    record.StudyCount = 0;
    const QualityPlace p = quality_place(data, product.kind, volume);
    DatabaseChange change(p.folder, true);
    std::error_code ec;
    const auto size = fs::exists(p.library, ec) ? fs::file_size(p.library, ec) : 0;
    // The item number is taken from the file's length, as its records are all of one size: three
    // records make the next item 4, and a missing or empty file makes it 1. With a partial record
    // at the end, the length would no longer tell the number of products.
    if (size % quality_library_record_length != 0)
        throw Refused(p.library.string() + " does not hold whole records; nothing was written");
    const int item = static_cast<int>(size / quality_library_record_length) + 1;
    if (item > max_items)
        throw Refused(p.library.string() + " is full: it holds " + std::to_string(item - 1) +
                      " products, a library takes " + std::to_string(max_items) +
                      "; nothing was written");
    const fs::path char_file = volume_file(p, p.kind + "-" + std::to_string(item));
    refuse_held(char_file, p.library);
    std::vector<tvx::RecordWrite> writes;
    for (std::size_t c = 0; c < chars.size(); ++c)
        writes.push_back({name_in(p, char_file), characteristic_record_length,
                          static_cast<long>(c) + 1, tvx::encode_characteristic_record(chars[c])});
    writes.push_back({name_in(p, p.library), quality_library_record_length, item,
                      tvx::encode_library_record(record)});
    // The volume folder may not exist yet, and create_directories accepts one that does. It clears
    // the error code on success, so the test below sees only a failure of this call.
    fs::create_directories(char_file.parent_path(), ec);
    if (ec)
        throw Refused("cannot create " + char_file.parent_path().string() + ": " + ec.message());
    write_creating(change, writes, {char_file, p.library});
    return item;
}

int new_quality_study(const fs::path& data, const std::string& volume, const std::string& kind,
                      int item, const std::string& attribute) {
    StudyHeaderRecord header;
    header.StudyAttribute1 = field_text(
        attribute, tvx::width_of(tvx::study_header_layout, "StudyAttribute1"), "attribute");
    const QualityPlace p = quality_place(data, kind, volume);
    DatabaseChange change(p.folder);
    QualityStudyPath where;
    where.library = p.library;
    where.item = item;
    // Items are numbered from 1, so 0 and below are turned away before product_of_study looks the
    // item up in the library.
    if (item < 1) throw Refused("there is no product " + std::to_string(item));
    LibraryRecord product = product_of_study(where);
    const int study = product.study_count_used() + 1;
    if (study > max_items)
        throw Refused("product " + std::to_string(item) + " is full: it holds " +
                      std::to_string(study - 1) + " studies, a product takes " +
                      std::to_string(max_items) + "; nothing was written");
    const fs::path file =
        volume_file(p, p.kind + "-" + std::to_string(item) + "." + std::to_string(study));
    refuse_held(file, p.library);
    product.StudyCount = study;
    // The record length depends on the product's number of characteristics, so the length and the
    // header encoded below must be given the same CharCount.
    const int length = study_record_length(product.CharCount);
    // The header becomes record 1 of the study file, and the product's library record goes back to
    // its own place with the raised count. Only the study file can be new, as the product was read
    // from the library.
    write_creating(
        change,
        {{name_in(p, file), length, 1, tvx::encode_study_header(header, product.CharCount)},
         {name_in(p, p.library), quality_library_record_length, item,
          tvx::encode_library_record(product)}},
        {file});
    return study;
}

}  // namespace tvxdb
