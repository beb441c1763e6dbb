// Pure readers and writers of the transfer files: the DIF elements written by the export and
// read by the DIF import, and the ASCII delimited lines of the delimited import. They work on
// bytes held in memory, so they know nothing of the disk or the screen and can be fuzzed.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lifexchg {

inline constexpr int max_fields = 100;  // the field table holds fields 1 to 100

// One field of the current source row: type letter 'T' (text), 'N' (numeric) or ' ' (not set
// by this row), and its text.
struct SourceField {
    char type = ' ';
    std::string text;
};
using SourceFields = std::array<SourceField, max_fields + 1>;  // index 0 unused

// A field's text keeps at most this many characters, as a BASIC string holds; the rest of a
// longer field is read and dropped, so memory does not grow with what a file holds.
inline constexpr std::size_t max_text = 255;

// The bytes of a source file, read front to back: from memory, or streamed a chunk at a time
// from a refill function (which fills the chunk it is given; an empty chunk ends the data).
class ByteSource {
  public:
    using Refill = std::function<void(std::string& chunk)>;
    explicit ByteSource(std::string_view bytes) : view_(bytes), ended_(true) {}
    explicit ByteSource(const char* bytes) : view_(bytes), ended_(true) {}
    explicit ByteSource(std::string&&) = delete;  // the bytes must outlive the source
    explicit ByteSource(Refill refill) : refill_(std::move(refill)) {}
    bool at_end() { return !ready(); }
    int peek() { return ready() ? static_cast<unsigned char>(view_[pos_]) : -1; }
    int get() { return ready() ? static_cast<unsigned char>(view_[pos_++]) : -1; }

  private:
    std::string_view view_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    Refill refill_;
    std::string chunk_;
    bool ready() { return pos_ < view_.size() || next_chunk(); }
    bool next_chunk();
};

// A text read as a number: blanks skipped, optional sign, digits, point, exponent with E, e, D
// or d ("1e-07" as spreadsheets write it). A text that does not begin with a number is 0; a
// number too large for single precision gives nothing (it must not be stored as some value); one
// too small even for double precision is 0.
std::optional<float> checked_number(std::string_view text);
float number_of(std::string_view text);  // checked_number, 0 when too large

// ---- DIF ----

// The lines of a DIF element as the export writes them: the type and number in printed form
// joined by a comma, then the text unchanged.
std::array<std::string, 2> dif_element(int type, float number, std::string_view text);
// The twelve header lines for a study of n values (TUPLES n, VECTORS 2).
std::vector<std::string> dif_header(int n);

struct DifElement {
    float type = 0;
    float number = 0;
    std::string text;
    bool number_fits = true;  // false when the number item is too large for single precision
};

struct DifHeader {
    double field_count = 0;  // VECTORS, 0 when absent
    double tuple_count = 0;  // TUPLES, 0 when absent
};

// Items separated by commas or line ends (CR LF, CR or LF); blanks before an item skipped; a
// quoted item runs to its closing quote (quotes removed, commas kept, the rest up to the next
// separator dropped); any other item runs to the next separator, trailing blanks removed.
class DifReader {
  public:
    explicit DifReader(std::string_view bytes) : source_(bytes) {}
    explicit DifReader(const char* bytes) : source_(bytes) {}
    explicit DifReader(std::string&&) = delete;  // the bytes must outlive the reader
    explicit DifReader(ByteSource::Refill refill) : source_(std::move(refill)) {}
    // nullopt when the data has ended.
    std::optional<std::string> item();
    std::optional<DifElement> element();
    // Reads header elements up to the "DATA" topic; nullopt when the data ends first.
    std::optional<DifHeader> header();

  private:
    ByteSource source_;
    void skip_separator();
};

enum class RowResult { ok, no_bot, ended };

// Field count of a row from the VECTORS count: whole fields, never below 0.
long whole_fields(double count);

// Reads one row: the BOT element, then `field_count` elements. Fields 1 to 100 are filled
// (type 1 text 'T', type 0 number 'N' as number text); later ones are read and dropped. Every
// field starts the row unset, so a cell of another type (or a number too large to hold) is
// never taken from an earlier row.
RowResult read_dif_row(DifReader& reader, long field_count, SourceFields& fields);

// ---- ASCII delimited ----

struct DelimitedLine {
    long field_count = 0;  // fields of the line (fields beyond 100 are not kept)
    bool empty = false;    // nothing before the line end
};

// Parses one line of comma-separated fields: a field that begins with a double quote is text
// and keeps commas until its text ends with the closing quote; any other field is numeric and
// runs to the next comma or line end. CR LF, CR alone and LF alone end a line; so does the end
// of the data. Every field of the table is unset before the line is read.
DelimitedLine ParseDelimitedLine(ByteSource& source, SourceFields& fields);

}  // namespace lifexchg
