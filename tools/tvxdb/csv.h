// CSV with a header row: fields separated by commas, optionally in double quotes (a doubled
// quote inside stands for one, and quoted fields may hold commas and line ends); CR LF or LF
// line ends; a byte order mark at the start is skipped; blank lines are passed over.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvxdb {

struct CsvRow {
    int line = 0;  // line of the file where the row starts (from 1)
    std::vector<std::string> fields;
};

// A row is at most this long (its bytes, quotes and separators included), so that a file of
// any size is read in the memory of one row.
inline constexpr std::size_t max_csv_row_bytes = 65536;

// Rows one at a time from a source of bytes: the source fills a buffer and gives the number
// of bytes it put there, 0 at the end. Throws Refused for a quoted field that is not closed,
// text right after a closing quote, and a row longer than max_csv_row_bytes.
class CsvReader {
  public:
    using Source = std::function<std::size_t(char* buffer, std::size_t size)>;
    explicit CsvReader(Source source);
    // The next row that is not blank; false behind the last one.
    bool next(CsvRow& row);

  private:
    Source source_;
    std::vector<char> buffer_;
    std::size_t at_ = 0, end_ = 0;
    bool ended_ = false, started_ = false;
    int line_ = 1;
    int peek();
    int take();
};

// Every row of a whole text (the characteristics of a new product; the tests).
std::vector<CsvRow> parse_csv(std::string_view text);

std::string csv_field(std::string_view text);                  // quoted when it needs quotes
std::string csv_line(const std::vector<std::string>& fields);  // with LF

}  // namespace tvxdb
