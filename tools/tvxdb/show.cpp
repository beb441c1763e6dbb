/*
 * Turns one database file into labelled records of named fields and prints them as text or JSON.
 * show_file picks a reader by the file's name and holds the database's reading lock while the
 * reader works. Most readers cut the bytes into fixed-length records and pass each one with its
 * layout table to add_fields; the two set-up files go through read_items instead. The result is a
 * ShownFile, and the render functions work from it alone, without touching the disk.
 */
#include "show.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <regex>

#include "files.h"
#include "locate.h"
#include "records.h"
#include "text.h"
#include "tvx/weibull_db.h"

namespace tvxdb {

namespace {

// The kind set here decides which value slot value_text and json_value look at; the slots of the
// other kinds are filled with an empty string or zero.
Field text(const std::string& name, const std::string& value) {
    return {name, Field::Kind::text, value, 0, 0};
}
Field integer(const std::string& name, long value) {
    return {name, Field::Kind::integer, {}, value, 0};
}
Field real(const std::string& name, float value) {
    return {name, Field::Kind::real, {}, 0, value};
}

// The fields of `layout` as they stand in `rec` from byte `base`, named with `prefix`; a row of
// values shows at most `limit` of them, each named with its number from 1.
template <class Record, std::size_t N>
void add_fields(std::vector<Field>& shown, const std::array<tvx::Field<Record>, N>& layout,
                const Bytes& rec, const std::string& prefix = "", std::size_t base = 0,
                std::size_t limit = tvx::all_values) {
    // The number in a name depends on the count in the layout, not on the limit, so a row cut to
    // one value still shows it as number 1. With base 100, offset 10 and width 4, the third value
    // (k = 2) is read at byte 118.
    for (const tvx::Field<Record>& f : layout) {
        for (std::size_t k = 0; k < std::min(f.count, limit); ++k) {
            const std::string name =
                prefix + std::string(f.name) + (f.count > 1 ? std::to_string(k + 1) : "");
            const std::size_t at = base + f.offset + f.width * k;
            switch (f.type) {
                case tvx::FieldType::text:
                    shown.push_back(text(name, tvx::get_text(rec, at, f.width)));
                    break;
                case tvx::FieldType::letter:
                    shown.push_back(text(name, std::string(1, tvx::get_text(rec, at, 1)[0])));
                    break;
                case tvx::FieldType::integer:
                    shown.push_back(integer(name, tvx::get_i16(rec, at)));
                    break;
                case tvx::FieldType::real:
                    shown.push_back(real(name, tvx::get_f32(rec, at)));
                    break;
            }
        }
    }
}

std::string plural(std::size_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The file has no header: the first record belongs to volume A, and the place of a record is all
// that tells its volume.
ShownFile labels(const std::string& bytes) {
    ShownFile f{"", "quality volume labels", label_record_length, {}};
    const auto records = split_records(bytes, label_record_length);
    for (std::size_t v = 0; v < records.size(); ++v) {
        const std::string volume(1, static_cast<char>('A' + v));
        // Volumes run from A to J, as in the library file names, so record 10 is J and a later
        // record gets a question mark instead of a letter.
        f.records.push_back({"record " + std::to_string(v + 1),
                             {text("Volume", v < 10 ? volume : "?"),
                              text("Label", tvx::get_text(records[v], 0, 20))}});
    }
    return f;
}

ShownRecord library_fields(const Bytes& rec, std::size_t number) {
    ShownRecord shown{"record " + std::to_string(number), {}};
    add_fields(shown.fields, tvx::library_layout, rec);
    // The layout table is followed by two single bytes shown as text, named after their offsets
    // counted from 0.
    shown.fields.push_back(text("Byte67", tvx::get_text(rec, 67, 1)));
    shown.fields.push_back(text("Byte68", tvx::get_text(rec, 68, 1)));
    return shown;
}

ShownFile quality_library(const std::string& bytes) {
    ShownFile f{"", "quality library", quality_library_record_length, {}};
    const auto records = split_records(bytes, quality_library_record_length);
    for (std::size_t i = 0; i < records.size(); ++i)
        f.records.push_back(library_fields(records[i], i + 1));
    return f;
}

ShownFile characteristics(const std::string& bytes) {
    ShownFile f{"", "quality characteristics", characteristic_record_length, {}};
    const auto records = split_records(bytes, characteristic_record_length);
    for (std::size_t c = 0; c < records.size(); ++c) {
        ShownRecord shown{"record " + std::to_string(c + 1), {}};
        add_fields(shown.fields, tvx::characteristic_layout, records[c]);
        f.records.push_back(shown);
    }
    return f;
}

}  // namespace

namespace {

// The record length depends on the number of characteristics, which is taken from the product's
// library record. The bytes of the study alone are therefore not enough to split it, and the path
// is needed to find the product.
ShownFile quality_study(const fs::path& path, const std::string& bytes) {
    const LibraryRecord product = product_of_study(locate_quality_study(path));
    const int nchar = product.CharCount, n = product.SampleSize;
    ShownFile f{"", "quality study", study_record_length(nchar), {}};
    const auto records = split_records(bytes, study_record_length(nchar));
    for (std::size_t r = 0; r < records.size(); ++r) {
        // Record 0 is the header, so from there on the record index is also the sample number and
        // needs no 1 added.
        if (r == 0) {
            ShownRecord header{"header", {}};
            add_fields(header.fields, tvx::study_header_layout, records[0]);
            f.records.push_back(header);
            continue;
        }
        ShownRecord shown{"sample " + std::to_string(r), {}};
        add_fields(shown.fields, tvx::sample_layout, records[r]);
        // At least one block is shown even when the product gives no characteristics, and never
        // more than max_characteristics.
        const int blocks = std::clamp(nchar, 1, max_characteristics);
        // Fields of the second block are named with "c2." in front, which keeps the blocks apart
        // within one record. SampleSize limits the values of each row: 5 shows five at most, 0
        // would leave the blocks without fields, and a negative number turns into a huge limit in
        // the cast, so the full count of the layout is shown.
        for (int c = 1; c <= blocks; ++c)
            add_fields(shown.fields, tvx::sample_block_layout, records[r],
                       "c" + std::to_string(c) + ".", tvx::sample_block_offset(c),
                       static_cast<std::size_t>(n));
        f.records.push_back(shown);
    }
    return f;
}

// Unlike a study, this file is shown without a header record, so sample 3 stands at index 2 here
// but at index 3 in the study.
ShownFile sample_flags(const std::string& bytes) {
    ShownFile f{"", "quality sample flags", sample_flag_record_length, {}};
    const auto records = split_records(bytes, sample_flag_record_length);
    for (std::size_t k = 0; k < records.size(); ++k) {
        ShownRecord shown{"sample " + std::to_string(k + 1), {}};
        add_fields(shown.fields, tvx::sample_flag_layout, records[k]);
        f.records.push_back(shown);
    }
    return f;
}

// The header and the parts it counts: only those records are read.
ShownFile weibull_library(const fs::path& path) {
    // The count of the whole file is needed before the parts are read, because usable_part_count
    // takes it along with the header.
    const long file_records = record_count(path, tvx::library_record_length);
    const auto first = read_records(path, tvx::library_record_length, 0, 1);
    const Bytes record1 = first.empty() ? Bytes{} : first[0];
    const tvx::LibraryHeader header = tvx::decode_library_header(record1);
    // This read starts at record 0 again, so records[p] is part p. With 12 usable parts it asks
    // for 13 records.
    const auto records =
        read_records(path, tvx::library_record_length, 0,
                     1 + static_cast<std::size_t>(tvx::usable_part_count(header, file_records)));
    const bool current = header.layout() == tvx::Layout::current;
    ShownFile f{"",
                std::string("Weibull library (") + (current ? "current" : "older") + " layout)",
                tvx::library_record_length,
                {}};
    // Fewer records may be read than the file holds, so the true count is kept apart for
    // render_text.
    f.file_records = file_records;
    ShownRecord shown_header{"header", {}};
    add_fields(shown_header.fields, tvx::library_header_layout, record1);
    f.records.push_back(shown_header);
    for (std::size_t p = 1; p < records.size(); ++p) {
        // The part is decoded only to learn how many study entries it has in this layout; the
        // values shown come from the raw record. Entries are numbered from 1, and their offsets
        // differ between the two layouts.
        const tvx::PartRecord part = tvx::decode_part(records[p], header.layout());
        ShownRecord shown{"part " + std::to_string(p), {}};
        add_fields(shown.fields, tvx::part_layout, records[p]);
        for (int s = 1; s <= static_cast<int>(part.studies.size()); ++s)
            add_fields(shown.fields, tvx::study_entry_layout, records[p],
                       "study" + std::to_string(s) + ".",
                       tvx::study_entry_offset(header.layout(), s));
        f.records.push_back(shown);
    }
    return f;
}

}  // namespace

namespace {

// Record 2 and the value pages: all that a study file holds for the programs.
ShownFile weibull_study(const fs::path& path) {
    // The layout is looked up in the library the study belongs to, because the same study records
    // are decoded differently for each layout.
    const bool current = current_layout(locate_weibull_study(path).library);
    // Eight records at most are asked for, however long the file is; file_records below still gets
    // the whole count.
    const auto records = read_records(path, tvx::study_record_length, 0, 2 + 6);
    const tvx::StudyValues s =
        read_weibull_study(records, current ? tvx::Layout::current : tvx::Layout::older);
    ShownFile f{"",
                std::string("Weibull study (") + (current ? "current" : "older") + " layout)",
                tvx::study_record_length,
                {}};
    f.file_records = record_count(path, tvx::study_record_length);
    // Since file_records is already set, the heading of such a short file still gives its real
    // number of records.
    if (records.size() < 2) return f;  // no header record to show
    ShownRecord header{"header", {}};
    add_fields(header.fields, tvx::weibull_study_header_layout, s.record2);
    f.records.push_back(header);
    // ValueState can be shorter than TestValue. The test on k shows a blank for the missing states
    // and keeps substr from throwing when k lies past the end.
    for (std::size_t k = 0; k < s.TestValue.size(); ++k)
        f.records.push_back(
            {"value " + std::to_string(k + 1),
             {real("TestValue", s.TestValue[k]),
              text("ValueState", k < s.ValueState.size() ? s.ValueState.substr(k, 1) : " ")}});
    return f;
}

// Items are matched to names by position alone. Two items for three names show the first two, and
// items beyond the last name are left out. The record length 0 makes render_text omit the length
// and the count.
ShownFile items_file(const std::string& bytes, const std::string& kind,
                     const std::vector<std::string>& names) {
    ShownFile f{"", kind, 0, {}};
    const std::vector<std::string> items = read_items(bytes);
    ShownRecord shown{"items", {}};
    for (std::size_t k = 0; k < names.size(); ++k)
        if (k < items.size()) shown.fields.push_back(text(names[k], items[k]));
    f.records.push_back(shown);
    return f;
}

}  // namespace

// Splits text into items at commas and line ends, with optional double quotes around an item. An
// empty place still counts, so that later items keep their position: a,,b gives three items, the
// second empty. A comma or line end that closes the text adds no further item.
std::vector<std::string> read_items(const std::string& bytes) {
    std::vector<std::string> items;
    std::size_t at = 0;
    const std::size_t size = bytes.size();
    auto line_end = [&](char c) { return c == '\r' || c == '\n'; };
    while (at < size) {
        while (at < size && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
        if (at >= size) break;
        std::string item;
        if (bytes[at] == '"') {
            // A comma or line end inside the quotes belongs to the item. With quotes at 0 and 5
            // the item is the four characters between them; without a closing quote it runs to the
            // end of the text.
            const std::size_t close = bytes.find('"', at + 1);
            item = bytes.substr(at + 1, (close == std::string::npos ? size : close) - at - 1);
            // Whatever stands between the closing quote and the next separator is skipped, so it
            // does not become an item of its own.
            at = close == std::string::npos ? size : close + 1;
            while (at < size && bytes[at] != ',' && !line_end(bytes[at])) ++at;
        } else {
            while (at < size && bytes[at] != ',' && !line_end(bytes[at])) item += bytes[at++];
            item = trim_right(item);
        }
        items.push_back(item);
        // One separator is consumed per item. Carriage return and line feed together count as one,
        // otherwise each such line end would add an empty item.
        if (at < size && bytes[at] == ',')
            ++at;
        else if (at < size && bytes[at] == '\r')
            at += (at + 1 < size && bytes[at + 1] == '\n') ? 2 : 1;
        else if (at < size && bytes[at] == '\n')
            ++at;
    }
    return items;
}

// The name is matched in upper case, so a file in lower case is recognised too, while the shown
// name keeps the spelling on disk. A name that fits no pattern is refused.
ShownFile show_file(const fs::path& path) {
    const std::string name = upper(path.filename().string());
    static const std::regex weibull_name("W-([0-9]+)-([0-9]+)");
    std::smatch m;
    // The Weibull files are read only as far as they are shown, under the database's lock.
    if (name == "LIBRARY.W" || std::regex_match(name, m, weibull_name)) {
        require_file(path);
        // The lock must outlive both readers, because they open the file themselves; it is
        // released on return.
        const DatabaseReading reading(path.parent_path());
        ShownFile f = name == "LIBRARY.W" ? weibull_library(path) : weibull_study(path);
        f.name = path.filename().string();
        return f;
    }
    // The whole name has to match, so the patterns exclude each other: CTL-12 is a characteristics
    // file, CTL-12.3 a study, CTLX-12.3 its flags and CTL-LIB.A a library.
    static const std::regex library_name("(CTL|MVG)-LIB\\.([A-J])");
    static const std::regex char_name("(CTL|MVG)-([0-9]+)");
    static const std::regex study_name("(CTL|MVG)-([0-9]+)\\.([0-9]+)");
    static const std::regex flag_name("(CTL|MVG)X-([0-9]+)\\.([0-9]+)");
    // A quality database's files under its lock: the library and the labels lie in <KIND>DATA,
    // the others in a volume folder below it.
    std::optional<DatabaseReading> reading;
    if (name == "VOL-LBL" || std::regex_match(name, m, library_name))
        reading.emplace(path.parent_path());
    else if (std::regex_match(name, m, char_name) || std::regex_match(name, m, study_name) ||
             std::regex_match(name, m, flag_name))
        reading.emplace(path.parent_path().parent_path());
    // Any lock is taken before this read and lasts to the end of the function, since quality_study
    // looks up the product after the bytes are in memory. The two set-up files are read without a
    // lock.
    const std::string bytes = read_whole(path);
    ShownFile f;
    if (name == "SP.DAT")
        f = items_file(bytes, "short-run set-up",
                       {"DataPath", "DisplayType", "ColourScheme", "Field4"});
    else if (name == "WBL.CNF")
        f = items_file(bytes, "Weibull configuration", {"DataPath", "DisplayType", "HeadingText"});
    else if (name == "VOL-LBL")
        f = labels(bytes);
    else if (std::regex_match(name, m, library_name))
        f = quality_library(bytes);
    else if (std::regex_match(name, m, char_name))
        f = characteristics(bytes);
    else if (std::regex_match(name, m, study_name))
        f = quality_study(path, bytes);
    else if (std::regex_match(name, m, flag_name))
        f = sample_flags(bytes);
    else
        throw Refused("does not know the file " + path.filename().string() +
                      " by its name (see tvxdb --help)");
    f.name = path.filename().string();
    return f;
}

namespace {

// Text is put in quotes so that leading and trailing blanks can be seen.
std::string value_text(const Field& field) {
    switch (field.kind) {
        case Field::Kind::text:
            return "\"" + to_utf8(field.text) + "\"";
        case Field::Kind::integer:
            return std::to_string(field.integer);
        case Field::Kind::real:
            return is_not_set(field.real) ? "not set" : float_text(field.real);
    }
    return {};
}

std::string json_value(const Field& field) {
    switch (field.kind) {
        case Field::Kind::text:
            return json_string(to_utf8(field.text));
        case Field::Kind::integer:
            return std::to_string(field.integer);
        case Field::Kind::real:
            // This test comes first, so a value that is not set becomes null before its number is
            // looked at.
            if (is_not_set(field.real)) return "null";
            // JSON has no number for infinity or NaN, so such a value is written as a string.
            if (!std::isfinite(field.real)) return json_string(float_text(field.real));
            return float_text(field.real);
    }
    return {};
}

}  // namespace

std::string render_text(const ShownFile& file) {
    std::string out = to_utf8(file.name) + ": " + file.kind;
    // A negative file_records means that the records shown are all there is to count; otherwise
    // the file's own count is printed, which can be larger than the list below.
    if (file.record_length > 0)
        out += ", record length " + std::to_string(file.record_length) + ", " +
               plural(file.file_records < 0 ? file.records.size()
                                            : static_cast<std::size_t>(file.file_records),
                      "record");
    out += "\n";
    for (const ShownRecord& r : file.records) {
        out += r.label + "\n";
        for (const Field& field : r.fields) {
            std::string line = "  " + field.name;
            // Names are padded to 24 characters with their indent, so the values line up. A longer
            // name is not cut, and the blank added next still parts it from its value.
            if (line.size() < 24) line.resize(24, ' ');
            out += line + " " + value_text(field) + "\n";
        }
    }
    return out;
}

// Each record becomes one object on its own line, with the label and the fields side by side as
// keys. Field names must therefore be unique within a record and differ from "label"; the prefixes
// and numbers given by add_fields serve this. The count in file_records is not written.
std::string render_json(const ShownFile& file) {
    std::string out = "{\"file\":" + json_string(to_utf8(file.name)) +
                      ",\"kind\":" + json_string(file.kind) +
                      ",\"record_length\":" + std::to_string(file.record_length) + ",\"records\":[";
    for (std::size_t k = 0; k < file.records.size(); ++k) {
        const ShownRecord& r = file.records[k];
        // The comma goes before every record except the first, so no comma is left after the last
        // one and an empty list stays valid.
        out += (k ? ",\n" : "\n");
        out += "{\"label\":" + json_string(r.label);
        for (const Field& field : r.fields)
            out += "," + json_string(field.name) + ":" + json_value(field);
        out += "}";
    }
    return out + "\n]}\n";
}

}  // namespace tvxdb
