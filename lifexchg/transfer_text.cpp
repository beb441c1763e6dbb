/*
 * Turns the bytes of transfer files into typed fields and numbers, and builds the lines of a DIF
 * export. Input comes through ByteSource, which fetches the next chunk when one is used up and
 * lets the parsers look one byte ahead. DifReader cuts it into items and groups three items into
 * an element; header must run before read_dif_row, since both move the same position forward.
 * ParseDelimitedLine takes one line per call from its source. Both row readers reset the caller's
 * field table first, so nothing survives from the row before.
 */
#include "transfer_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "tvx/format.h"

namespace lifexchg {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// Takes an int so that the -1 of ByteSource::peek can be passed in; it is no blank, which ends
// skipping loops at the end of the data.
bool is_blank(int c) {
    return c == ' ' || c == '\t';
}
bool is_line_end(int c) {
    return c == '\r' || c == '\n';
}

// Copies the number at the front of `text` into `out` in the form from_chars reads.
std::size_t collect_digits(std::string_view text, std::size_t i, std::string& out) {
    while (i < text.size() && is_digit(text[i])) out += text[i++];
    // Index of the first character not taken, which is the starting index itself when no digit
    // stands there.
    return i;
}

// Whether a number that double precision cannot hold is too small rather than too large:
// `digits` is "[int][.frac][e[+-]exp]", and its first significant digit stands that many places
// from the decimal point, shifted by the exponent.
bool too_small(std::string_view digits) {
    const std::size_t e = digits.find('e');
    const std::string_view mantissa = digits.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::size_t j = e + 1;
        const bool minus = j < digits.size() && digits[j] == '-';
        if (j < digits.size() && (digits[j] == '-' || digits[j] == '+')) ++j;
        for (; j < digits.size() && exponent < 1000000000L; ++j)
            exponent = exponent * 10 + (digits[j] - '0');
        if (minus) exponent = -exponent;
    }
    // Without a point the decimal place lies behind the last digit, so the npos of find is cut
    // down to the size.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return true;
    // "250" has first 0 and point 3, giving place 2; "0.004" has point 1 and first 4, giving -3.
    const long place =
        first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
    // The sign alone is enough, because the caller asks only after from_chars found the number out
    // of range: "1e-400" gives 0 - 400, too small, while "0.001e400" gives -3 + 400, too large.
    return place + exponent < 0;
}

}  // namespace

// Rebuilds the number in `digits`, since from_chars accepts neither leading blanks, nor a plus
// sign in front, nor D as exponent letter. The sign is kept apart and whatever follows the number
// is ignored: " -1.5D+2x" becomes "1.5e+2" and returns -150.
std::optional<float> checked_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    i = collect_digits(text, i, digits);
    if (i < text.size() && text[i] == '.') {
        digits += '.';
        i = collect_digits(text, i + 1, digits);
    }
    // No digit at all, as in "abc", "-" or an empty text, counts as 0; nullopt is kept for numbers
    // that are too large.
    if (digits.empty() || digits == ".") return 0.0f;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        std::string exp_digits;
        collect_digits(text, j, exp_digits);
        // An exponent letter without digits is not part of the number, so "5E+" reads as 5.
        if (!exp_digits.empty()) digits += exponent + exp_digits;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    // from_chars gives the same error for too large and too small and leaves `value` unset, so the
    // text itself has to decide.
    if (ec == std::errc::result_out_of_range && too_small(digits)) return 0.0f;  // below any single
    // The limit is tested while the value is still a double: 1e39 fits there but not in a float,
    // and must be refused before the cast.
    if (ec != std::errc{} || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(negative ? -value : value);
}

// A caller that must tell "too large" from a real 0 has to ask checked_number, as
// DifReader::element does for number_fits.
float number_of(std::string_view text) {
    return checked_number(text).value_or(0.0f);
}

// ---- DIF writing ----

std::array<std::string, 2> dif_element(int type, float number, std::string_view text) {
    // No quotes are added to the text; where the file needs them, the caller passes them in.
    return {tvx::printed(static_cast<float>(type)) + "," + tvx::printed(number), std::string(text)};
}

// Four topics of three lines each, the shape DifReader::header reads back. DATA has to come last,
// because that reader stops there.
std::vector<std::string> dif_header(int n) {
    const std::string empty_text = "\"\"";
    return {"TABLE",
            "0,1",
            empty_text,
            "TUPLES",
            "0," + tvx::printed(static_cast<float>(n)),
            empty_text,
            "VECTORS",
            "0," + tvx::printed(2.0f),
            empty_text,
            "DATA",
            "0,0",
            empty_text};
}

bool ByteSource::next_chunk() {
    // A source over bytes in memory starts with ended_ set, so it stops here and its empty refill_
    // is never called.
    if (ended_) return false;
    chunk_.clear();
    pos_ = 0;
    refill_(chunk_);
    // The view must be set again after the refill, as filling chunk_ may have moved its storage.
    view_ = chunk_;
    // An empty chunk ends the source for good, so a refill function must not return one while data
    // is still to come.
    ended_ = chunk_.empty();
    return !ended_;
}

namespace {

// Characters beyond the limit are dropped here while the callers go on reading, so the position
// still passes the whole field.
void keep(std::string& text, int c) {
    if (text.size() < max_text) text += static_cast<char>(c);
}

}  // namespace

// ---- DIF reading ----

void DifReader::skip_separator() {
    // CR LF is taken as one separator; as two it would yield an empty item between lines.
    int c = source_.get();
    if (c == '\r' && source_.peek() == '\n') source_.get();
}

// An empty item, as between two commas, is an empty string; nullopt comes only when nothing but
// blanks is left.
std::optional<std::string> DifReader::item() {
    while (is_blank(source_.peek())) source_.get();
    if (source_.at_end()) return std::nullopt;
    std::string text;
    if (source_.peek() == '"') {
        source_.get();
        while (!source_.at_end() && source_.peek() != '"') keep(text, source_.get());
        source_.get();  // the closing quote
        while (!source_.at_end() && source_.peek() != ',' && !is_line_end(source_.peek()))
            source_.get();
    } else {
        while (!source_.at_end() && source_.peek() != ',' && !is_line_end(source_.peek()))
            keep(text, source_.get());
        while (!text.empty() && is_blank(static_cast<unsigned char>(text.back()))) text.pop_back();
    }
    if (!source_.at_end()) skip_separator();
    return text;
}

// Each item is read only if the one before it was there, so an element cut short by the end of the
// data gives nullopt.
std::optional<DifElement> DifReader::element() {
    auto type = item();
    auto number = type ? item() : std::nullopt;
    auto text = number ? item() : std::nullopt;
    if (!text) return std::nullopt;
    return DifElement{number_of(*type), number_of(*number), *text,
                      checked_number(*number).has_value()};
}

std::optional<DifHeader> DifReader::header() {
    DifHeader header;
    for (;;) {
        auto topic = item();
        if (!topic) return std::nullopt;
        auto e = element();
        if (!e) return std::nullopt;
        // Tested after element(), so the DATA element is already consumed and the next read starts
        // at the first row. Unknown topics are passed over, and a repeated one overwrites the
        // earlier count.
        if (*topic == "DATA") return header;
        if (*topic == "VECTORS") header.field_count = e->number;
        if (*topic == "TUPLES") header.tuple_count = e->number;
    }
}

long whole_fields(double count) {
    // Fields are counted as a loop from 1 to the count does; a count too large to be real
    // still ends with the data.
    if (!(count >= 1)) return 0;
    return count > 1e9 ? 1000000000L : static_cast<long>(std::floor(count));
}

// Only after `ok` is the row complete: `ended` can leave some fields filled, and with `no_bot` the
// offending element has already been consumed.
RowResult read_dif_row(DifReader& reader, long field_count, SourceFields& fields) {
    fields.fill(SourceField{});
    auto bot = reader.element();
    if (!bot) return RowResult::ended;
    if (bot->type != -1 || bot->text != "BOT") return RowResult::no_bot;
    for (long f = 1; f <= field_count; ++f) {
        auto e = reader.element();
        if (!e) return RowResult::ended;
        // Fields past the table are still read, or the next row would not begin at its own BOT.
        if (f > max_fields) continue;
        if (e->type == 1) fields[f] = {'T', e->text};
        if (e->type == 0 && e->number_fits) fields[f] = {'N', tvx::number_text(e->number)};
    }
    return RowResult::ok;
}

// ---- ASCII delimited ----

namespace {

struct FieldEnd {
    SourceField field;
    bool line_end = false;
};

// The text of a field as it is read: at most max_text characters are kept, but its length and
// last character are those of the whole field.
struct FieldText {
    std::string& kept;
    std::size_t length = 0;
    int last = -1;
    void add(int c) {
        keep(kept, c);
        ++length;
        last = c;
    }
    // A text field is closed once its text ends with a quote other than the opening one.
    bool closed() const { return length >= 2 && last == '"'; }
};

// `c` also steers the loop: a comma left in it ends the field, while a comma inside open text is
// stored and c reset to -1. For "a,b" in quotes, the first comma follows the letter a and is kept;
// one after the closing quote ends the field.
FieldEnd parse_field(ByteSource& source) {
    FieldEnd out;
    FieldText text{out.field.text};
    char& type = out.field.type;
    int c = -1;
    for (;;) {
        if (c == ',') break;
        if (source.at_end()) break;
        c = source.get();
        if (c == '\r') {
            if (source.peek() == '\n') source.get();
            out.line_end = true;
            break;
        }
        if (c == '\n') {
            out.line_end = true;
            break;
        }
        if (text.length == 0 && type != 'N') {
            // A comma as first character makes an empty field 'N', while a line end in that place
            // leaves ' '. ParseDelimitedLine relies on this to recognise an empty line.
            type = c == '"' ? 'T' : 'N';
            if (c != ',') text.add(c);
        } else if (c == ',' && type == 'T' && !text.closed()) {
            text.add(',');
            c = -1;
        } else if (c != ',') {
            text.add(c);
        }
    }
    // A text field loses its quotes: the first character, and the last when it was kept.
    std::string& kept = out.field.text;
    // A quoted ab has length 4, all of it kept, and loses 2 characters. At length 300 only 255 are
    // kept and the closing quote is already gone, so just the opening one is removed and 254
    // remain.
    if (type == 'T')
        kept = text.length < 2 ? std::string()
                               : kept.substr(1, kept.size() - (kept.size() == text.length ? 2 : 1));
    return out;
}

}  // namespace

// At the end of the data this returns one empty line, just like a blank line in the file, so
// callers have to ask at_end to know when to stop.
DelimitedLine ParseDelimitedLine(ByteSource& source, SourceFields& fields) {
    fields.fill(SourceField{});
    DelimitedLine line;
    for (;;) {
        FieldEnd end = parse_field(source);
        ++line.field_count;
        // Fields past the table are parsed and counted but not stored, which keeps the source in
        // step with the line.
        if (line.field_count <= max_fields) fields[line.field_count] = end.field;
        bool complete = end.line_end || source.at_end();
        if (complete) {
            line.empty = line.field_count == 1 && end.field.type == ' ';
            return line;
        }
    }
}

}  // namespace lifexchg
