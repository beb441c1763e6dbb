// `tvxdb show`: every database and configuration file of the suite, recognised by its name and
// shown record by record, field by field.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvxdb {

struct Field {
    enum class Kind { text, integer, real };
    std::string name;
    Kind kind = Kind::text;
    std::string text;  // code page 437 bytes as stored
    long integer = 0;
    float real = 0;
};

struct ShownRecord {
    std::string label;  // "record 3", "sample 2", "part 1"
    std::vector<Field> fields;
};

struct ShownFile {
    std::string name;       // the file name as given
    std::string kind;       // "quality library", "Weibull study (current layout)", ...
    int record_length = 0;  // 0 for text files
    std::vector<ShownRecord> records;
    // The whole records of the file, where the records shown are not one to one with them
    // (a Weibull study shows its header and one entry per value); -1 = records.size().
    long file_records = -1;
};

// Throws Refused for a name it does not know or a file it cannot read.
ShownFile show_file(const std::filesystem::path& path);
std::string render_text(const ShownFile& file);
std::string render_json(const ShownFile& file);

// The items of a text file read by the programs' comma-and-quote rules (SP.DAT, WBL.CNF).
std::vector<std::string> read_items(const std::string& text);

}  // namespace tvxdb
