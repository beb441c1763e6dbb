/*
 * Mints the access token, then checks and converts text for the web server, with no state kept
 * between calls. A request target is split at its delimiters first and percent-decoded piece by
 * piece. The token and a WebSocket's Origin are tested by comparisons that answer false on empty
 * input. Text on its way out is escaped for JSON or HTML.
 */
#include "rules.h"

#include <sys/random.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>

#include "pc/encoding.h"

namespace pc::web {
namespace {

// A plus sign becomes a space in the path as well as in the query, since both go through here. One
// bad escape makes the whole result nullopt.
std::optional<std::string> percent_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%') {
            // Two digits must follow the sign: "%4" stops here because 2 >= 2, while "%41" goes on
            // and gives 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = hex_value_any_case(s[i + 1]), lo = hex_value_any_case(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which a plain char can hold, hence the step
    // through unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The length of the UTF-8 sequence at `at`, or 0 when it is not one.
std::size_t utf8_length(std::string_view s, std::size_t at) {
    const auto b = static_cast<unsigned char>(s[at]);
    const std::size_t len = utf8_sequence_length(b);
    // Tested before the loop, so that a sequence cut off by the end of the text is not read past
    // it.
    if (len == 0 || at + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return 0;
    if (len == 2 && b < 0xC2) return 0;  // an overlong form
    return len;
}

}  // namespace

std::string make_token() {
    unsigned char bytes[32];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked, so the loop goes on from `got`; a failure
    // throws instead of leaving a token partly filled.
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) throw std::runtime_error("cannot read the kernel's random source");
        got += static_cast<std::size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token.push_back(digits[b >> 4]);
        token.push_back(digits[b & 15]);
    }
    return token;
}

bool token_matches(std::string_view given, std::string_view token) {
    // The token's length is no secret; its bytes are compared all the way through.
    if (given.size() != token.size() || token.empty()) return false;
    // Differences gather as set bits, so one unequal byte leaves diff nonzero to the end.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ token[i]);
    return diff == 0;
}

bool same_origin(std::string_view origin, std::string_view host) {
    std::string_view authority;
    if (origin.starts_with("http://"))
        authority = origin.substr(7);
    else if (origin.starts_with("https://"))
        authority = origin.substr(8);
    else
        return false;
    if (authority.empty() || host.empty() || authority.find('/') != std::string_view::npos)
        return false;
    return lower(authority) == lower(host);
}

std::optional<Target> parse_target(std::string_view target) {
    if (target.empty() || target[0] != '/') return std::nullopt;
    const std::size_t q = target.find('?');
    Target t;
    auto path = percent_decode(target.substr(0, q));
    if (!path) return std::nullopt;
    t.path = std::move(*path);
    if (q == std::string_view::npos) return t;
    std::string_view rest = target.substr(q + 1);
    // Splitting comes before decoding, so an escaped %26 or %3D stays inside its name or value.
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        const std::size_t eq = item.find('=');
        auto name = percent_decode(item.substr(0, eq));
        auto value = percent_decode(eq == std::string_view::npos ? "" : item.substr(eq + 1));
        if (!name || !value) return std::nullopt;
        // emplace leaves an existing key alone: "a=1&a=2" keeps 1.
        t.query.emplace(std::move(*name), std::move(*value));
        rest = amp == std::string_view::npos ? "" : rest.substr(amp + 1);
    }
    return t;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = utf8_length(text, i);
        // One byte is skipped, not a whole sequence, so valid text right after it survives.
        if (len == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F) {
            static const char digits[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        } else {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    return out + "\"";
}

std::string html_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

bool is_job_picture(std::string_view name) {
    // Twelve is "job-" and ".png" plus at least four digits; longer numbers pass too. For
    // "job-0001.png" the loop checks substr(4, 4), "0001".
    if (!name.starts_with("job-") || !name.ends_with(".png") || name.size() < 12) return false;
    for (char c : name.substr(4, name.size() - 8))
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace pc::web
