// CSV with a header row: fields separated by commas, optionally in double quotes (a doubled
// quote inside stands for one, and quoted fields may hold commas and line ends); CR LF or LF
// line ends; a byte order mark at the start is skipped; blank lines are passed over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvxdb {

struct CsvRow {
    int line = 0;  // line of the file where the row starts (from 1)
    std::vector<std::string> fields;
};

// Throws Refused for a quoted field that is not closed or text right after a closing quote.
std::vector<CsvRow> parse_csv(std::string_view text);

std::string csv_field(std::string_view text);                  // quoted when it needs quotes
std::string csv_line(const std::vector<std::string>& fields);  // with LF

}  // namespace tvxdb
