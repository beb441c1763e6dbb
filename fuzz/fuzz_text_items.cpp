// The platform's sequential text input on arbitrary bytes: items, lines and characters, mixed
// as the programs mix them, until the input ends with failure 62.
#include <cstdlib>

#include "memory_input.h"
#include "pc/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    pc::Faults faults;
    // The first byte picks the reading pattern; the rest is the file.
    const std::uint8_t pattern = data[0];
    auto input = fuzz::memory_input(data + 1, size - 1, faults);
    if (!input) return 0;
    std::size_t consumed = 0;
    for (unsigned step = 0;; ++step) {
        try {
            switch ((pattern >> (2 * (step % 4))) & 3) {
                case 0:
                case 1:
                    consumed += input->read_item().size();
                    break;
                case 2:
                    consumed += input->read_line().size();
                    break;
                default:
                    input->read_char();
                    ++consumed;
                    break;
            }
        } catch (const pc::Failure& failure) {
            if (failure.number() != pc::err::input_past_end) std::abort();
            if (!input->eof()) std::abort();  // 62 only when nothing is left
            break;
        }
        if (consumed > size) std::abort();      // nothing is read that was not there
        if (step > 2 * size + 8) std::abort();  // every read moves on: no endless loop
    }
    return 0;
}
