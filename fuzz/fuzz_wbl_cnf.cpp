// "WBL.CNF" reading on arbitrary bytes: three items or failure 62, never anything else; and a
// configuration read back from the line the menu writes is the same configuration.
#include <cstdlib>
#include <string>

#include "memory_input.h"
#include "pc/error.h"
#include "tvx/wbl_cnf.h"

namespace {

bool writable(const std::string& item) {
    return item.find_first_of("\"\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::Faults faults;
    auto input = fuzz::memory_input(data, size, faults);
    if (!input) return 0;
    tvx::WeibullConfig config;
    try {
        config = tvx::read_wbl_items(*input);
    } catch (const pc::Failure& failure) {
        if (failure.number() != pc::err::input_past_end) std::abort();
        return 0;
    }
    if (!writable(config.DataPath) || !writable(config.DisplayType) ||
        !writable(config.HeadingText))
        return 0;
    const std::string line = tvx::wbl_cnf_line(config) + "\r\n";
    auto again =
        fuzz::memory_input(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), faults);
    if (!again) return 0;
    tvx::WeibullConfig back = tvx::read_wbl_items(*again);
    if (back.DataPath != config.DataPath || back.DisplayType != config.DisplayType ||
        back.HeadingText != config.HeadingText)
        std::abort();
    return 0;
}
