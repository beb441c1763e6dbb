// The hand-off file text and program lookup.
#include "pc/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <limits>
#include <stdexcept>

#include "pc/encoding.h"

namespace pc {
namespace {

// Bytes below 32, byte 127 and the backslash become \x and two hex digits, so a tab (9) becomes
// \x09. An escaped value therefore holds no raw line end, which lets write_handoff_text keep one
// item per line. Bytes from 128 up pass unchanged.
std::string escape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte < 32 || byte == 127 || ch == '\\') {
            out += "\\x";
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

[[noreturn]] void malformed(std::size_t line, const std::string& why) {
    throw std::invalid_argument("hand-off file line " + std::to_string(line) + ": " + why);
}

// The inverse of escape, but strict: a raw control byte or an incomplete escape throws with the
// line number. An escape may name any byte, so \x41 gives 4 * 16 + 1 = 65, the letter A.
std::string unescape(std::string_view value, std::size_t line) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto byte = static_cast<unsigned char>(value[i]);
        if (byte < 32 || byte == 127) malformed(line, "control byte not escaped");
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // Four characters must remain, counting the backslash; the test comes first so that the
        // reads at i + 2 and i + 3 stay inside the view.
        bool room = i + 3 < value.size() && value[i + 1] == 'x';
        int hi = room ? hex_value_any_case(value[i + 2]) : -1;
        int lo = room ? hex_value_any_case(value[i + 3]) : -1;
        // A bad high digit also marks the low one bad, so the single test below covers both.
        if (hi < 0) lo = -1;
        if (lo < 0) malformed(line, "bad escape (expected \\xHH)");
        out += static_cast<char>(hi * 16 + lo);
        // Skips x and the two digits; the loop's own increment steps over the backslash.
        i += 3;
    }
    return out;
}

// ASCII ranges are compared directly, so the locale has no influence. Since '=' is excluded, the
// first '=' of a line must end the name.
bool valid_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Parses exactly three comma-separated integers, such as 3,7,128. Blanks are not skipped, and a
// number too large for int fails in from_chars rather than wrapping.
std::array<int, 3> open_file_entry(std::string_view value, std::size_t line) {
    std::array<int, 3> f{};
    const char* p = value.data();
    const char* end = value.data() + value.size();
    for (std::size_t i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, f[i]);
        if (ec != std::errc{}) malformed(line, "OpenFile needs number,descriptor,record length");
        p = next;
        if (i < 2) {
            if (p == end || *p != ',') malformed(line, "OpenFile needs three numbers");
            ++p;
        }
    }
    if (p != end) malformed(line, "OpenFile has more than three numbers");
    // from_chars accepts a minus sign, so the lower bounds are needed as well as the upper ones.
    if (f[0] < 1 || f[0] > 15 || f[1] < 0 || f[2] < 1 || f[2] > 32767)
        malformed(line, "OpenFile value out of range");
    return f;
}

}  // namespace

// Returns a pointer into the stored item, not a copy, or nullptr when the name is absent. If a
// name occurs twice, the first entry wins.
const std::string* HandOff::find(std::string_view name) const {
    for (const auto& item : items)
        if (item.name == name) return &item.value;
    return nullptr;
}

// Replaces the value in place, which keeps the item's position, or appends a new item. The name is
// not checked until write_handoff_text.
void HandOff::set(std::string_view name, std::string value) {
    for (auto& item : items) {
        if (item.name == name) {
            item.value = std::move(value);
            return;
        }
    }
    items.push_back({std::string(name), std::move(value)});
}

std::string write_handoff_text(const HandOff& block) {
    std::string text;
    for (const auto& item : block.items) {
        // OpenFile is reserved: the reader would take such an item for a file entry and parse its
        // value as three numbers.
        if (!valid_name(item.name) || item.name == "OpenFile")
            throw std::invalid_argument("hand-off item name \"" + item.name +
                                        "\" cannot be written");
        text += item.name + "=" + escape(item.value) + "\n";
    }
    for (const auto& f : block.files)
        text += "OpenFile=" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," +
                std::to_string(f[2]) + "\n";
    return text;
}

// Consumes the text line by line; the last line may lack its newline. A blank line is an error
// because it has no '='.
HandOff read_handoff_text(std::string_view text) {
    HandOff block;
    std::size_t line_no = 0;
    while (!text.empty()) {
        ++line_no;
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // A raw CR can only be a line end written the DOS way (a CR in a value is escaped).
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto eq = line.find('=');
        if (eq == std::string_view::npos) malformed(line_no, "expected Name=Value");
        std::string_view name = line.substr(0, eq);
        if (!valid_name(name)) malformed(line_no, "bad item name");
        // Later '=' signs belong to the value: A=b=c gives the name A and the value b=c.
        std::string_view value = line.substr(eq + 1);
        if (name == "OpenFile") {
            auto f = open_file_entry(value, line_no);
            // Neither a file number nor a descriptor may appear in two entries; equal record
            // lengths are fine.
            for (const auto& other : block.files)
                if (other[0] == f[0] || other[1] == f[1])
                    malformed(line_no, "OpenFile repeats a file number or descriptor");
            block.files.push_back(f);
        } else
            block.items.push_back({std::string(name), unescape(value, line_no)});
    }
    return block;
}

// Without a format or precision, to_chars gives the shortest text that reads back as the same
// float, so 0.1f becomes 0.1. It writes no terminator, hence the string built from two pointers.
std::string shortest_float(float value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc{}) return "0";
    return std::string(buf, end);
}

std::string program_dir() {
    char buf[4096];
    // readlink does not terminate the buffer, so the path is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// Returns the first match in directory order, or an empty string. A name containing a slash is
// refused, so it cannot select a subdirectory or an absolute path.
std::string find_program(const std::vector<std::string>& path, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    for (const auto& dir : path) {
        std::string candidate = dir + "/" + std::string(name);
        struct stat st {};
        // The regular-file test matters because access with X_OK also succeeds for a directory
        // that may be searched.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace pc
