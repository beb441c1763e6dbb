// The web display's rules about requests, as pure functions: the token, the page's own origin,
// the parts of a request target, and text for the page's messages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pc::web {

// A new random token (64 hex digits, from the kernel's random source).
std::string make_token();

// Whether `given` is the token, compared in time that does not depend on where they differ.
bool token_matches(std::string_view given, std::string_view token);

// Whether a WebSocket's Origin is the page's own: http or https on the same host and port as
// the request's Host (a reverse proxy that keeps Host passes; any other site does not).
bool same_origin(std::string_view origin, std::string_view host);

struct Target {
    std::string path;
    std::map<std::string, std::string> query;  // percent-decoded
};
// nullopt for a target that is not an absolute path or has a bad escape.
std::optional<Target> parse_target(std::string_view target);

// `text` as a JSON string literal; bytes that are not UTF-8 become U+FFFD.
std::string json_string(std::string_view text);

// Text for HTML: & < > " escaped.
std::string html_escape(std::string_view text);

// Whether `name` is a print job's picture as the printer names it (job-NNNN.png).
bool is_job_picture(std::string_view name);

}  // namespace pc::web
