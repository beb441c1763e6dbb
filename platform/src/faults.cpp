// Injected failures: "OPERATION=NUMBER[@N]" entries, comma-separated; NUMBER "kill" ends the
// process at once with SIGKILL instead.
#include "pc/faults.h"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "pc/error.h"

namespace pc {
namespace {

// Parsed error numbers run from 1 to 255, so -1 can't collide with one.
constexpr int kill_number = -1;

// The position of a name here is cast straight to FaultOp and back, so the order must match the
// enumerators.
constexpr std::array<std::string_view, fault_op_count> op_names = {
    "open", "read", "write", "mkdir", "rmdir", "delete", "print", "exec", "command"};

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Accepts only a whole number: from_chars must stop exactly at the end of the text, so "5x" fails,
// as do the empty text, 0, an overflowing value and one above max.
bool parse_positive(std::string_view text, long& out, long max) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out >= 1 && out <= max;
}

[[noreturn]] void bad_entry(std::string_view entry, std::string_view why) {
    throw std::invalid_argument("TALVEX_FAULTS: bad entry \"" + std::string(entry) + "\" (" +
                                std::string(why) + ")");
}

}  // namespace

// Cuts one entry off the front of the text per round. "open=5@3, read=kill" gives two rules: error
// 5 on the third open, then a kill on each read. A trailing comma is harmless, but an empty entry
// between two commas has no '=' and throws.
Faults Faults::parse(const std::string& spec) {
    Faults faults;
    std::string_view rest = spec;
    while (!trim(rest).empty()) {
        auto comma = rest.find(',');
        std::string_view entry = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        auto eq = entry.find('=');
        if (eq == std::string_view::npos) bad_entry(entry, "expected OPERATION=NUMBER[@N]");
        std::string_view name = entry.substr(0, eq);
        std::string_view value = entry.substr(eq + 1);
        std::size_t op = 0;
        while (op < op_names.size() && op_names[op] != name) ++op;
        if (op == op_names.size()) bad_entry(entry, "unknown operation");
        auto at = value.find('@');
        // nth stays 0 when there is no "@N", which count() takes as a match on each call.
        long number = 0, nth = 0;
        if (value.substr(0, at) == "kill")
            number = kill_number;
        else if (!parse_positive(value.substr(0, at), number, 255))
            bad_entry(entry, "bad error number");
        if (at != std::string_view::npos && !parse_positive(value.substr(at + 1), nth, 1L << 40))
            bad_entry(entry, "bad count after @");
        faults.rules_.push_back({static_cast<FaultOp>(op), static_cast<int>(number), nth});
    }
    return faults;
}

// The counter goes up whether or not a rule matches, so "@N" means the Nth operation of that kind
// in this object, not the Nth match. Rules are tried in the order of the text, and the first that
// fits throws.
void Faults::count(FaultOp op) {
    long n = ++counts_[static_cast<std::size_t>(op)];
    for (const Rule& rule : rules_) {
        if (rule.op != op || (rule.nth != 0 && rule.nth != n)) continue;
        // As a power cut or kill -9 would: nothing more happens, nothing is cleaned up.
        if (rule.number == kill_number) ::kill(::getpid(), SIGKILL);
        throw Failure(rule.number, "injected failure of " +
                                       std::string(op_names[static_cast<std::size_t>(op)]) + " #" +
                                       std::to_string(n));
    }
}

}  // namespace pc
