// A record layout described once: each field's name, offset and type, and the member of the
// record's struct that holds it. Both directions come from the one description:
// `decode_fields` reads every field from the record's bytes, `encode_fields` writes every field
// over them, and a tool lists the fields by the same names, offsets and widths. A new field is
// one line of its layout.
//
//     inline constexpr std::array sample_flag_fields = {
//         field<&SampleFlagRecord::Flag>("Flag", 0, 1),
//         field<&SampleFlagRecord::Text>("Text", 1, 40),
//     };
//
// The type of a field follows from its member: std::string a text of the given width (cut or
// padded with blanks when written), char one byte, int a 16-bit integer (clamped to
// -32768..32767 when written), float a single-precision value, std::array<float, N> N of them
// in a row.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "tvx/bytes.h"

namespace tvx {

enum class FieldType { text, letter, integer, real };

// No limit on the values of a row that a decode or an encode takes.
inline constexpr std::size_t all_values = std::numeric_limits<std::size_t>::max();

template <class Record>
struct Field {
    std::string_view name;
    std::size_t offset;
    std::size_t width;  // bytes of one value: the text's width, 1, 2 or 4
    std::size_t count;  // values in a row: N for a std::array member, 1 otherwise
    FieldType type;
    // The field's values at byte `at` of the record, at most `limit` of a row.
    void (*read)(std::span<const std::uint8_t> rec, std::size_t at, std::size_t width,
                 std::size_t limit, Record& r);
    void (*write)(Bytes& rec, std::size_t at, std::size_t width, std::size_t limit,
                  const Record& r);
};

namespace layout_detail {

inline void read_value(std::span<const std::uint8_t> rec, std::size_t at, std::size_t width,
                       std::size_t, std::string& value) {
    value = get_text(rec, at, width);
}
inline void read_value(std::span<const std::uint8_t> rec, std::size_t at, std::size_t, std::size_t,
                       char& value) {
    value = get_text(rec, at, 1)[0];
}
inline void read_value(std::span<const std::uint8_t> rec, std::size_t at, std::size_t, std::size_t,
                       int& value) {
    value = get_i16(rec, at);
}
inline void read_value(std::span<const std::uint8_t> rec, std::size_t at, std::size_t, std::size_t,
                       float& value) {
    value = get_f32(rec, at);
}
template <std::size_t N>
void read_value(std::span<const std::uint8_t> rec, std::size_t at, std::size_t, std::size_t limit,
                std::array<float, N>& values) {
    for (std::size_t k = 0; k < std::min(N, limit); ++k) values[k] = get_f32(rec, at + 4 * k);
}

inline void write_value(Bytes& rec, std::size_t at, std::size_t width, std::size_t,
                        const std::string& value) {
    put_text(rec, at, width, value);
}
inline void write_value(Bytes& rec, std::size_t at, std::size_t, std::size_t, char value) {
    if (rec.size() <= at) rec.resize(at + 1, 0);
    rec[at] = static_cast<std::uint8_t>(value);
}
inline void write_value(Bytes& rec, std::size_t at, std::size_t, std::size_t, int value) {
    put_count(rec, at, value);
}
inline void write_value(Bytes& rec, std::size_t at, std::size_t, std::size_t, float value) {
    put_f32(rec, at, value);
}
template <std::size_t N>
void write_value(Bytes& rec, std::size_t at, std::size_t, std::size_t limit,
                 const std::array<float, N>& values) {
    for (std::size_t k = 0; k < std::min(N, limit); ++k) put_f32(rec, at + 4 * k, values[k]);
}

template <class Record, class Type>
Record record_of(Type Record::*);
template <class Record, class Type>
Type type_of(Type Record::*);

template <class Type>
struct row {
    static constexpr std::size_t count = 1;
};
template <std::size_t N>
struct row<std::array<float, N>> {
    static constexpr std::size_t count = N;
};

}  // namespace layout_detail

// The field held by `Member`; `text_width` gives a text's width and is not used otherwise.
template <auto Member>
constexpr auto field(std::string_view name, std::size_t offset, std::size_t text_width = 0) {
    using Record = decltype(layout_detail::record_of(Member));
    using Type = decltype(layout_detail::type_of(Member));
    Field<Record> f{name,    offset, 0, layout_detail::row<Type>::count, FieldType::real,
                    nullptr, nullptr};
    if constexpr (std::is_same_v<Type, std::string>) {
        f.width = text_width;
        f.type = FieldType::text;
    } else if constexpr (std::is_same_v<Type, char>) {
        f.width = 1;
        f.type = FieldType::letter;
    } else if constexpr (std::is_same_v<Type, int>) {
        f.width = 2;
        f.type = FieldType::integer;
    } else {
        f.width = 4;  // float, or a row of them
    }
    f.read = [](std::span<const std::uint8_t> rec, std::size_t at, std::size_t width,
                std::size_t limit,
                Record& r) { layout_detail::read_value(rec, at, width, limit, r.*Member); };
    f.write = [](Bytes& rec, std::size_t at, std::size_t width, std::size_t limit,
                 const Record& r) { layout_detail::write_value(rec, at, width, limit, r.*Member); };
    return f;
}

// Every field of `layout` read from `rec` into `r`; the layout starts at byte `base` of the
// record, and a row takes at most `limit` values.
template <class Record, std::size_t N>
void decode_fields(const std::array<Field<Record>, N>& layout, std::span<const std::uint8_t> rec,
                   Record& r, std::size_t base = 0, std::size_t limit = all_values) {
    for (const Field<Record>& f : layout) f.read(rec, base + f.offset, f.width, limit, r);
}

// Every field of `layout` written from `r` over `rec` (which grows with zero bytes as far as a
// field reaches); bytes no field covers keep what they held.
template <class Record, std::size_t N>
void encode_fields(const std::array<Field<Record>, N>& layout, Bytes& rec, const Record& r,
                   std::size_t base = 0, std::size_t limit = all_values) {
    for (const Field<Record>& f : layout) f.write(rec, base + f.offset, f.width, limit, r);
}

// The field of `layout` named `name`; a name the layout does not hold stops the build where a
// constant is taken from it.
template <class Record, std::size_t N>
constexpr const Field<Record>& field_named(const std::array<Field<Record>, N>& layout,
                                           std::string_view name) {
    for (const Field<Record>& f : layout)
        if (f.name == name) return f;
    throw std::string_view("no field of that name");
}

// The width in bytes of the field of `layout` named `name`, taken when the program is built.
template <class Record, std::size_t N>
consteval std::size_t width_of(const std::array<Field<Record>, N>& layout, std::string_view name) {
    return field_named(layout, name).width;
}

}  // namespace tvx
