/*
 * Turns messages and frames into bytes and back for a stream, where a read may end anywhere inside
 * a message. encode_frame puts a fixed header before the pixels and wraps both with encode;
 * decode_frame reads the same offsets, so the two must change together. A receiver adds what
 * arrives to a MessageReader and calls next() until it returns nothing; the unfinished rest waits
 * there for more bytes.
 */
#include "protocol.h"

namespace pc::window {
namespace {

void put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

int get16(std::string_view in, std::size_t at) {
    // The casts stop a byte from 0x80 up from being sign-extended: 640 travels as 0x80 0x02 and
    // must not come back negative.
    return static_cast<std::uint8_t>(in[at]) | (static_cast<std::uint8_t>(in[at + 1]) << 8);
}

// Size, cursor flag, cursor box, cursor colour and palette: 4 + 1 + 8 + 1 + 48 = 62 bytes, with
// the palette at offset 14.
constexpr std::size_t frame_header = 2 * 2 + 1 + 4 * 2 + 1 + 16 * 3;

}  // namespace

std::string encode(char type, std::string_view payload) {
    std::string out;
    out.reserve(5 + payload.size());
    out.push_back(type);
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out.append(payload);
    return out;
}

std::string encode_frame(const Frame& f) {
    std::string p;
    p.reserve(frame_header + f.pixels.size());
    put16(p, f.width);
    put16(p, f.height);
    p.push_back(f.cursor ? 1 : 0);
    for (int v : {f.cursor_x, f.cursor_y, f.cursor_w, f.cursor_h}) put16(p, v);
    p.push_back(static_cast<char>(f.cursor_colour));
    for (const Rgb& c : f.palette)
        p.append({static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)});
    p.append(reinterpret_cast<const char*>(f.pixels.data()), f.pixels.size());
    return encode('F', p);
}

std::optional<Frame> decode_frame(std::string_view p) {
    if (p.size() < frame_header) return std::nullopt;
    Frame f;
    f.width = get16(p, 0);
    f.height = get16(p, 2);
    f.cursor = p[4] != 0;
    f.cursor_x = get16(p, 5);
    f.cursor_y = get16(p, 7);
    f.cursor_w = get16(p, 9);
    f.cursor_h = get16(p, 11);
    f.cursor_colour = static_cast<std::uint8_t>(p[13]) & 15;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t at = 14 + 3 * i;
        f.palette[i] = {static_cast<std::uint8_t>(p[at]), static_cast<std::uint8_t>(p[at + 1]),
                        static_cast<std::uint8_t>(p[at + 2])};
    }
    const std::size_t count = static_cast<std::size_t>(f.width) * f.height;
    // The exact length is checked before the resize, so a wrong size in the header neither
    // allocates memory nor reads past the payload.
    if (f.width == 0 || f.height == 0 || p.size() != frame_header + count) return std::nullopt;
    f.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        f.pixels[i] = static_cast<std::uint8_t>(p[frame_header + i]) & 15;
    return f;
}

std::optional<Message> MessageReader::next() {
    if (broken_) return std::nullopt;
    const std::size_t have = buffer_.size() - start_;
    if (have < 5) return std::nullopt;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(buffer_[start_ + 1 + i]))
             << (8 * i);
    // Tested before waiting for the payload, so an oversized length ends the stream at once and 5
    // + n cannot overflow.
    if (n > max_payload) {
        broken_ = true;
        return std::nullopt;
    }
    if (have < 5 + n) return std::nullopt;
    Message m{buffer_[start_], buffer_.substr(start_ + 5, n)};
    start_ += 5 + n;
    // Consumed bytes are only skipped by start_; the rest is moved down once more than 65536 have
    // gathered, not after each message.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > (1u << 16)) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return m;
}

}  // namespace pc::window
