// The terminal key decoder on arbitrary bytes, cut into reads of arbitrary sizes at arbitrary
// times: every key is one byte other than NUL or an extended key of the decoding table, no more
// keys come out than bytes went in, and once the Esc wait has passed nothing is left pending.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../platform/terminal/key_decoder.h"

namespace {

bool known_scan(int scan) {
    for (const auto& row : pc::term::key_sequences)
        if (row.scan == scan) return true;
    return false;
}

void check(const std::vector<std::string>& keys, std::size_t& count) {
    for (const std::string& k : keys) {
        bool plain = k.size() == 1 && k[0] != '\0';
        bool extended =
            k.size() == 2 && k[0] == '\0' && known_scan(static_cast<unsigned char>(k[1]));
        if (!plain && !extended) std::abort();
        ++count;
    }
}

}  // namespace

// Each step takes one control byte (how many bytes to read, how long since the last read)
// followed by that many input bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::term::KeyDecoder decoder;
    std::int64_t now = 0;
    std::size_t keys = 0, bytes = 0;
    std::size_t at = 0;
    while (at < size) {
        std::uint8_t control = data[at++];
        std::size_t n = std::min<std::size_t>(control & 0x1F, size - at);
        now += control >> 5;  // 0-7 ms between reads
        std::string_view chunk(reinterpret_cast<const char*>(data + at), n);
        at += n;
        bytes += n;
        check(decoder.feed(chunk, now), keys);
        check(decoder.timeout(now), keys);
    }
    check(decoder.timeout(now + pc::term::KeyDecoder::esc_wait_ms), keys);
    if (keys > bytes || decoder.pending()) std::abort();
    return 0;
}
