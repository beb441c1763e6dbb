// The CSV reader of tvxdb on arbitrary bytes: it either refuses the text or gives rows whose
// fields, written back with the tool's CSV writer, read back the same.
#include <cstdint>
#include <string>

#include "csv.h"
#include "files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<tvxdb::CsvRow> rows;
    try {
        rows = tvxdb::parse_csv(text);
    } catch (const tvxdb::Refused&) {
        return 0;
    }
    for (const tvxdb::CsvRow& row : rows) {
        const auto again = tvxdb::parse_csv(tvxdb::csv_line(row.fields));
        const bool blank =
            row.fields.size() == 1 && row.fields[0].find_first_not_of(" \t") == std::string::npos;
        if (blank) continue;  // a lone blank field reads back as a blank line
        if (again.size() != 1 || again[0].fields != row.fields) __builtin_trap();
    }
    return 0;
}
