/*
 * Turns bytes into rows of fields, and fields back into CSV text. The reader takes one byte at a
 * time, refilling its buffer from the source, and steers by whether it is inside quotes or behind
 * a closing one. The line count runs on from row to row, so refusals can name a line. A text in
 * memory goes through the same reader.
 */
#include "csv.h"

#include <algorithm>

#include "files.h"

namespace tvxdb {

namespace {

// A line holding only a pair of quotes is a row with one empty field, not a blank line.
bool blank_row(const std::vector<std::string>& fields, bool any_quoted) {
    return !any_quoted && fields.size() == 1 &&
           fields[0].find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

CsvReader::CsvReader(Source source) : source_(std::move(source)), buffer_(65536) {}

// The next byte (-1 at the end), the buffer refilled from the source as it runs out.
int CsvReader::peek() {
    if (at_ == end_ && !ended_) {
        at_ = 0;
        end_ = source_(buffer_.data(), buffer_.size());
        ended_ = end_ == 0;
    }
    // The cast keeps a byte of 255 apart from the -1 that marks the end.
    return at_ < end_ ? static_cast<unsigned char>(buffer_[at_]) : -1;
}

int CsvReader::take() {
    const int c = peek();
    if (c >= 0) ++at_;
    return c;
}

bool CsvReader::next(CsvRow& row) {
    if (!started_) {
        started_ = true;
        // The first three bytes, to see whether they are a byte order mark.
        while (end_ < 3 && !ended_) {
            // A source may give fewer than three bytes at a time, so they are gathered one behind
            // the other; a refill by peek would start again at the front of the buffer.
            const std::size_t n = source_(buffer_.data() + end_, buffer_.size() - end_);
            ended_ = n == 0;
            end_ += n;
        }
        if (std::string_view(buffer_.data(), end_).substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    }
    for (;;) {
        // Noted before the row's first byte, as line ends inside quotes move line_ on while the
        // row is still being read.
        row.line = line_;
        row.fields.clear();
        std::string field;
        bool quoted = false, any_quoted = false, after_quote = false;
        std::size_t bytes = 0;
        const auto end_row = [&] {
            row.fields.push_back(std::move(field));
            return !blank_row(row.fields, any_quoted);
        };
        for (;;) {
            const int c = take();
            if (c < 0) {
                if (quoted)
                    throw Refused("line " + std::to_string(row.line) + ": quoted field not closed");
                // After a final line end nothing has been gathered, so there is no further row; a
                // last line without a line end still counts as one.
                if ((field.empty() && row.fields.empty() && !any_quoted) || !end_row())
                    return false;
                return true;
            }
            if (++bytes > max_csv_row_bytes)
                throw Refused("line " + std::to_string(row.line) + ": a row longer than " +
                              std::to_string(max_csv_row_bytes) + " bytes");
            if (quoted) {
                if (c == '"' && peek() == '"') {
                    field += '"';
                    take();
                } else if (c == '"') {
                    quoted = false;
                    after_quote = true;
                } else {
                    if (c == '\n') ++line_;
                    field += static_cast<char>(c);
                }
                continue;
            }
            if (c == ',') {
                row.fields.push_back(std::move(field));
                field.clear();
                after_quote = false;
            } else if (c == '\n' || (c == '\r' && (peek() < 0 || peek() == '\n'))) {
                // A CR gets here only before LF or at the end of the input, where this take does
                // nothing; another CR is treated as text.
                if (c == '\r') take();
                ++line_;
                if (end_row()) return true;
                break;  // a blank line: the next row
            } else if (c == '"' && field.find_first_not_of(" \t") == std::string::npos &&
                       !after_quote) {
                // Blanks before an opening quote are dropped. A quote after other text does not
                // open anything: the cell 5"x stays 5"x.
                field.clear();
                quoted = any_quoted = true;
            } else if (after_quote && c != ' ' && c != '\t') {
                throw Refused("line " + std::to_string(line_) + ": text after a closing quote");
            } else if (!after_quote) {
                field += static_cast<char>(c);
            }
        }
    }
}

std::vector<CsvRow> parse_csv(std::string_view text) {
    CsvReader reader([&text](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, text.size());
        std::copy_n(text.data(), n, buffer);
        text.remove_prefix(n);
        return n;
    });
    std::vector<CsvRow> rows;
    for (CsvRow row; reader.next(row);) rows.push_back(row);
    return rows;
}

std::string csv_field(std::string_view text) {
    const bool needs = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' ')) ||
                       text.substr(0, 3) == "\xEF\xBB\xBF";  // else read as a byte order mark
    if (!needs) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csv_line(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k) out += ',';
        out += csv_field(fields[k]);
    }
    return out + "\n";
}

}  // namespace tvxdb
