// TALVEX_FAULTS on arbitrary text: it is refused with a message naming the setting, or its
// rules fail exactly the operations a plain reading of the text names, with their numbers.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/error.h"
#include "pc/faults.h"

namespace {

constexpr const char* names[] = {"open",   "read",  "write", "mkdir",  "rmdir",
                                 "delete", "print", "exec",  "command"};
constexpr int operations = 9;
constexpr long counted = 40;  // operations of each kind counted

struct Rule {
    int op;
    int number;
    long nth;  // 0: every one
};

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A whole number from 1 to `max` in decimal digits (leading zeros allowed).
std::optional<long> whole(const std::string& s, long max) {
    if (s.empty()) return std::nullopt;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > max) return std::nullopt;
    }
    if (v < 1) return std::nullopt;
    return v;
}

// The rules as the text reads, entry by entry; nullopt for a text that must be refused.
std::optional<std::vector<Rule>> model(const std::string& text) {
    std::vector<Rule> rules;
    std::size_t start = 0;
    while (start < text.size() && !trimmed(text.substr(start)).empty()) {
        auto comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string entry = trimmed(text.substr(start, comma - start));
        start = comma + 1;
        const auto eq = entry.find('=');
        if (eq == std::string::npos) return std::nullopt;
        int op = 0;
        while (op < operations && entry.substr(0, eq) != names[op]) ++op;
        if (op == operations) return std::nullopt;
        const std::string value = entry.substr(eq + 1);
        const auto at = value.find('@');
        const std::string number = value.substr(0, at);
        Rule rule{op, 0, 0};
        if (number == "kill") {
            rule.number = -1;
        } else if (auto n = whole(number, 255)) {
            rule.number = static_cast<int>(*n);
        } else {
            return std::nullopt;
        }
        if (at != std::string::npos) {
            auto n = whole(value.substr(at + 1), 1L << 40);
            if (!n) return std::nullopt;
            rule.nth = *n;
        }
        rules.push_back(rule);
    }
    return rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 256) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::vector<Rule>> expected = model(text);
    std::optional<pc::Faults> faults;
    try {
        faults = pc::Faults::parse(text);
    } catch (const std::invalid_argument& e) {
        if (std::string(e.what()).rfind("TALVEX_FAULTS: bad entry \"", 0) != 0) std::abort();
    }
    if (faults.has_value() != expected.has_value()) std::abort();
    if (!faults) return 0;
    for (const Rule& r : *expected)
        if (r.number < 0) return 0;  // a kill would end the fuzzer itself
    for (long n = 1; n <= counted; ++n) {
        for (int op = 0; op < operations; ++op) {
            int want = 0;  // the first rule for this operation and count decides
            for (const Rule& r : *expected)
                if (r.op == op && (r.nth == 0 || r.nth == n)) {
                    want = r.number;
                    break;
                }
            int got = 0;
            try {
                faults->count(static_cast<pc::FaultOp>(op));
            } catch (const pc::Failure& f) {
                got = f.number();
                const std::string what =
                    std::string("injected failure of ") + names[op] + " #" + std::to_string(n);
                if (what != f.what()) std::abort();
            }
            if (got != want) std::abort();
        }
    }
    return 0;
}
