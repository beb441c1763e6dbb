// Little-endian field access on record bytes, field by field at its offset. Reads beyond the
// record give zero bytes (blanks for texts are never invented).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

using Bytes = std::vector<std::uint8_t>;

std::int16_t get_i16(std::span<const std::uint8_t> rec, std::size_t offset);
float get_f32(std::span<const std::uint8_t> rec, std::size_t offset);
std::string get_text(std::span<const std::uint8_t> rec, std::size_t offset, std::size_t width);

void put_i16(Bytes& rec, std::size_t offset, std::int16_t value);
// An int written as a 16-bit field, clamped to -32768..32767.
void put_count(Bytes& rec, std::size_t offset, int value);
void put_f32(Bytes& rec, std::size_t offset, float value);
// Writes exactly `width` bytes: cut, or padded with blanks. Every put grows a short record
// with zero bytes as far as the field reaches.
void put_text(Bytes& rec, std::size_t offset, std::size_t width, std::string_view text);

// A copy of a record's bytes cut or padded with blanks to `length`, ready to be filled in.
Bytes sized_record(const Bytes& raw, std::size_t length);

}  // namespace tvx
