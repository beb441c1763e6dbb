/*
 * Turns CSV text into rows in one pass over its characters and writes fields back in a form the
 * same parser reads. parse_csv keeps its state in flags that tell whether it is inside quotes,
 * just past a closing quote or in plain text; its local end_row stores the finished row and resets
 * them. csv_line joins the results of csv_field, which adds quotes only to text that needs them.
 */
#include "csv.h"

#include "files.h"

namespace tvxdb {

namespace {

// A line holding just a pair of quotes is a row with one empty field, so any_quoted keeps it from
// being dropped as blank.
bool blank_row(const std::vector<std::string>& fields, bool any_quoted) {
    return !any_quoted && fields.size() == 1 &&
           fields[0].find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

std::vector<CsvRow> parse_csv(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    bool quoted = false, any_quoted = false, after_quote = false;
    int line = 1;
    row.line = 1;
    auto end_row = [&] {
        row.fields.push_back(field);
        if (!blank_row(row.fields, any_quoted)) rows.push_back(row);
        row = CsvRow{};
        field.clear();
        any_quoted = after_quote = false;
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                field += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
                after_quote = true;
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == ',') {
            row.fields.push_back(field);
            field.clear();
            after_quote = false;
        } else if (c == '\n' || (c == '\r' && (at + 1 == text.size() || text[at + 1] == '\n'))) {
            // A CR ends the row only before LF or at the end of the text; elsewhere it stays in
            // the field. The extra step passes over the LF, so the pair ends one row.
            if (c == '\r') ++at;
            end_row();
            row.line = ++line;
        } else if (c == '"' && field.find_first_not_of(" \t") == std::string::npos &&
                   !after_quote) {
            field.clear();
            quoted = any_quoted = true;
        } else if (after_quote && c != ' ' && c != '\t') {
            throw Refused("line " + std::to_string(line) + ": text after a closing quote");
        } else if (!after_quote) {
            field += c;
        }
    }
    // Names the line where the row began, since line has by now run on to the end of the text.
    if (quoted) throw Refused("line " + std::to_string(row.line) + ": quoted field not closed");
    if (!field.empty() || !row.fields.empty() || any_quoted) end_row();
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
