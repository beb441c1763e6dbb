// "SP.DAT" reading on arbitrary bytes: four items or failure 62, never anything else.
#include <cstdlib>

#include "memory_input.h"
#include "pc/error.h"
#include "tvx/quality_db.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::Faults faults;
    auto input = fuzz::memory_input(data, size, faults);
    if (!input) return 0;
    try {
        tvx::SetupFile setup = tvx::read_setup_items(*input);
        // The items are cut out of the input's own bytes, so together they can never be longer
        // than the input.
        if (setup.DataPath.size() + setup.DisplayType.size() + setup.ColourScheme.size() +
                setup.Unused.size() >
            size)
            std::abort();
    } catch (const pc::Failure& failure) {
        // Running out of input is the one accepted failure; a failure with any other number
        // aborts.
        if (failure.number() != pc::err::input_past_end) std::abort();
    }
    return 0;
}
