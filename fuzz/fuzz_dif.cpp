// DIF reader over arbitrary bytes: the header, then rows as the import reads them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "transfer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lifexchg::DifReader reader(bytes);
    auto header = reader.header();
    if (!header) return 0;
    long fields = lifexchg::whole_fields(header->field_count);
    lifexchg::SourceFields row;
    for (int t = 0; t < 240; ++t) {
        if (lifexchg::read_dif_row(reader, fields, row) != lifexchg::RowResult::ok) break;
        for (const auto& field : row)
            if (field.type == 'N') (void)lifexchg::number_of(field.text);
    }
    return 0;
}
