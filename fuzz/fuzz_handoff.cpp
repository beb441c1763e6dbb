// The hand-off file reader on arbitrary bytes: it either refuses the text with
// std::invalid_argument or reads a block that writes back to text reading the same block. The
// typed block over those items either refuses an item or writes back items that read the same.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "pc/programs.h"
#include "tvx/handoff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pc::HandOff block;
    try {
        block = pc::read_handoff_text(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    pc::HandOff again = pc::read_handoff_text(pc::write_handoff_text(block));
    if (again.files != block.files || again.items.size() != block.items.size()) std::abort();
    for (std::size_t i = 0; i < block.items.size(); ++i)
        if (again.items[i].name != block.items[i].name ||
            again.items[i].value != block.items[i].value)
            std::abort();
    tvx::HandOffBlock typed;
    try {
        typed = tvx::read_handoff_block(block);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    const pc::HandOff written = tvx::write_handoff_block(typed);
    if (pc::write_handoff_text(tvx::write_handoff_block(tvx::read_handoff_block(written))) !=
        pc::write_handoff_text(written))
        std::abort();
    return 0;
}
