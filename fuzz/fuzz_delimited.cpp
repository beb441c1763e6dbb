// ASCII delimited parser over arbitrary bytes: every line of the file, as the import reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transfer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lifexchg::ByteSource source(bytes);
    lifexchg::SourceFields fields;
    std::size_t lines = 0;
    while (!source.at_end()) {
        lifexchg::DelimitedLine line = lifexchg::ParseDelimitedLine(source, fields);
        if (line.field_count < 1) std::abort();  // every line has at least one field
        for (const auto& field : fields) (void)lifexchg::number_of(field.text);
        if (++lines > size) std::abort();  // each line consumes at least one byte
    }
    return 0;
}
