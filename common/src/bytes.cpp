/*
 * Reads and writes little-endian numbers and fixed-width text at byte offsets of a record. A read
 * past the end yields zero bytes and a write past the end grows the record, so short records need
 * no length check by the caller. The 16-bit and float functions build on the single-byte helpers,
 * which hold that bounds rule.
 */
#include "tvx/bytes.h"

#include <bit>

namespace tvx {
namespace {

std::uint8_t byte_at(std::span<const std::uint8_t> rec, std::size_t offset) {
    return offset < rec.size() ? rec[offset] : 0;
}

void set_byte(Bytes& rec, std::size_t offset, std::uint8_t value) {
    if (offset >= rec.size()) rec.resize(offset + 1, 0);
    rec[offset] = value;
}

std::uint32_t get_u32(std::span<const std::uint8_t> rec, std::size_t offset) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(byte_at(rec, offset + i)) << (8 * i);
    return v;
}

}  // namespace

std::int16_t get_i16(std::span<const std::uint8_t> rec, std::size_t offset) {
    // Low byte first: FE FF becomes 0xFFFE, which reads as -2.
    auto v = static_cast<std::uint16_t>(byte_at(rec, offset) | (byte_at(rec, offset + 1) << 8));
    return std::bit_cast<std::int16_t>(v);
}

float get_f32(std::span<const std::uint8_t> rec, std::size_t offset) {
    return std::bit_cast<float>(get_u32(rec, offset));
}

std::string get_text(std::span<const std::uint8_t> rec, std::size_t offset, std::size_t width) {
    std::string text;
    // Padding is kept, and bytes past the record's end come back as NUL characters, not spaces.
    for (std::size_t i = 0; i < width; ++i) text += static_cast<char>(byte_at(rec, offset + i));
    return text;
}

void put_i16(Bytes& rec, std::size_t offset, std::int16_t value) {
    auto v = std::bit_cast<std::uint16_t>(value);
    set_byte(rec, offset, static_cast<std::uint8_t>(v & 0xFF));
    set_byte(rec, offset + 1, static_cast<std::uint8_t>(v >> 8));
}

void put_count(Bytes& rec, std::size_t offset, int value) {
    // Clamping keeps the sign: 40000 is stored as 32767, where a bare cast would give -25536.
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    put_i16(rec, offset, static_cast<std::int16_t>(value));
}

void put_f32(Bytes& rec, std::size_t offset, float value) {
    auto v = std::bit_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i)
        set_byte(rec, offset + i, static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void put_text(Bytes& rec, std::size_t offset, std::size_t width, std::string_view text) {
    for (std::size_t i = 0; i < width; ++i)
        set_byte(rec, offset + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
}

Bytes sized_record(const Bytes& raw, std::size_t length) {
    Bytes rec = raw;
    // Cuts a longer record and pads a shorter one with spaces, so a 16-bit number read from
    // padding is 0x2020 = 8224.
    rec.resize(length, ' ');
    return rec;
}

}  // namespace tvx
