// The host settings read from arbitrary values of the TALVEX_* variables: either every setting
// is taken, each as given, or the reading is refused with a message that names one of the
// variables that were set; never any other way out.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/settings.h"

namespace {

// The variables in the order the input's lines give their values.
const char* const variables[] = {
    "TALVEX_DISPLAY", "TALVEX_SCREEN",  "TALVEX_PRINTER", "TALVEX_PRINT_COLOURS", "TALVEX_PATH",
    "TALVEX_CLOCK",   "TALVEX_DRIVE_C", "TALVEX_FAULTS",  "TALVEX_LOCK_WAIT",     "TALVEX_LOCKS",
    "TALVEX_HANDOFF", "TALVEX_JOBS",    "TALVEX_FAILURE"};
constexpr std::size_t variable_count = sizeof variables / sizeof variables[0];

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    // One value a line; a NUL ends a value, as it would in the environment.
    std::vector<std::string> values(variable_count);
    std::size_t k = 0, at = 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    while (k < variable_count && at <= text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        values[k++] = std::string(text.substr(at, end - at).c_str());
        at = end + 1;
    }
    for (std::size_t v = 0; v < variable_count; ++v) {
        if (values[v].empty())
            ::unsetenv(variables[v]);
        else
            ::setenv(variables[v], values[v].c_str(), 1);
    }
    pc::Settings s;
    try {
        s = pc::settings_from_environment("/opt/talvex/bin");
    } catch (const std::invalid_argument& e) {
        const std::string why = e.what();
        bool named = false;
        for (std::size_t v = 0; v < variable_count; ++v)
            named = named || (!values[v].empty() && why.rfind(variables[v], 0) == 0);
        check(named);
        return 0;
    }
    auto value = [&](const char* name) {
        for (std::size_t v = 0; v < variable_count; ++v)
            if (std::string(variables[v]) == name) return values[v];
        std::abort();
    };
    check(s.screen_file == value("TALVEX_SCREEN"));
    check(value("TALVEX_PRINTER").empty() || s.printer == value("TALVEX_PRINTER"));
    check(!s.path.empty());
    for (const std::string& dir : s.path) check(!dir.empty() && dir.find(':') == std::string::npos);
    check(value("TALVEX_CLOCK").empty() ? !s.clock : s.clock == value("TALVEX_CLOCK"));
    check(s.clock.value_or("01-01-2000 00:00:00").size() == 19);
    check(s.drives[2] == value("TALVEX_DRIVE_C"));
    check(s.faults == value("TALVEX_FAULTS"));
    check(s.lock_wait_s >= 0 && s.lock_wait_s <= 3600);
    check(s.handoff == value("TALVEX_HANDOFF"));
    check(s.locks == (value("TALVEX_LOCKS").empty() ? 0 : std::stoul(value("TALVEX_LOCKS"))));
    check(s.jobs == value("TALVEX_JOBS") && s.failure == value("TALVEX_FAILURE"));
    return 0;
}
