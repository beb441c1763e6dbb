#include "key_decoder.h"

#include "pc/fonts.h"

namespace pc::term {
namespace {

constexpr char esc = '\x1b';
// Longer sequences than these are garbage (or an attack on our memory) and are dropped.
constexpr std::size_t max_sequence = 64;
constexpr std::size_t max_string = 4096;
constexpr std::size_t max_replies = 16;

bool in(unsigned char b, unsigned char lo, unsigned char hi) {
    return b >= lo && b <= hi;
}

unsigned char at(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// CSI and SS3: parameter bytes, intermediate bytes, one final byte.
int control_length(std::string_view bytes, std::size_t start) {
    std::size_t i = start;
    while (i < bytes.size() && in(at(bytes, i), 0x30, 0x3F)) ++i;
    while (i < bytes.size() && in(at(bytes, i), 0x20, 0x2F)) ++i;
    if (i == bytes.size()) return bytes.size() > max_sequence ? -static_cast<int>(i) : 0;
    if (in(at(bytes, i), 0x40, 0x7E)) return static_cast<int>(i + 1);
    return -static_cast<int>(i);
}

// DCS, OSC, APC, PM: everything up to ST (ESC \) or BEL.
int string_length(std::string_view bytes) {
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        if (bytes[i] == '\a') return static_cast<int>(i + 1);
        if (bytes[i] == esc && i + 1 < bytes.size() && bytes[i + 1] == '\\')
            return static_cast<int>(i + 2);
    }
    return bytes.size() > max_string ? -static_cast<int>(bytes.size()) : 0;
}

// The Linux console's function keys: ESC [ [ and one letter.
int console_length(std::string_view bytes) {
    if (bytes.size() < 4) return 0;
    return in(at(bytes, 3), 0x40, 0x7E) ? 4 : -3;
}

bool is_reply(std::string_view seq) {
    if (seq.starts_with("\x1b[?") && seq.ends_with('c')) return true;
    return seq.starts_with("\x1b_") || seq.starts_with("\x1bP");
}

// The length of a UTF-8 character from its first byte; 0 for a byte that cannot start one.
std::size_t utf8_length(unsigned char lead) {
    if (in(lead, 0xC2, 0xDF)) return 2;
    if (in(lead, 0xE0, 0xEF)) return 3;
    if (in(lead, 0xF0, 0xF4)) return 4;
    return 0;
}

}  // namespace

int escape_length(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    switch (bytes[1]) {
        case '[':
            if (bytes.size() > 2 && bytes[2] == '[') return console_length(bytes);
            return control_length(bytes, 2);
        case 'O':
            return control_length(bytes, 2);
        case 'P':
        case ']':
        case '_':
        case '^':
            return string_length(bytes);
        case esc:
            return 1;  // the first ESC stands alone
        default:
            return 2;  // ESC and one character (Alt + key): no PC key
    }
}

std::string lookup_key(std::string_view sequence) {
    for (const KeySequence& row : key_sequences) {
        if (row.bytes != sequence) continue;
        if (row.scan != 0) return {'\0', static_cast<char>(row.scan)};
        return std::string(1, row.ch);
    }
    return "";
}

std::vector<std::string> KeyDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
    std::size_t before = buffer_.size();
    buffer_.append(bytes);
    std::vector<std::string> keys;
    std::size_t total = buffer_.size();
    decode(keys);
    // A sequence left unfinished by this feed started now, unless it was already waiting.
    bool consumed = total - buffer_.size() > 0;
    if (!buffer_.empty() && (consumed || before == 0)) started_ms_ = now_ms;
    return keys;
}

std::vector<std::string> KeyDecoder::timeout(std::int64_t now_ms) {
    std::vector<std::string> keys;
    if (buffer_.empty() || now_ms < deadline_ms()) return keys;
    if (buffer_ == "\x1b") keys.push_back(lookup_key(buffer_));
    buffer_.clear();
    return keys;
}

std::vector<std::string> KeyDecoder::take_replies() {
    std::vector<std::string> out;
    out.swap(replies_);
    return out;
}

void KeyDecoder::decode(std::vector<std::string>& keys) {
    while (!buffer_.empty()) {
        unsigned char b = at(buffer_, 0);
        std::size_t used = 1;
        if (b == esc) {
            int n = escape_length(buffer_);
            if (n == 0) return;
            used = static_cast<std::size_t>(n < 0 ? -n : n);
            std::string_view seq = std::string_view(buffer_).substr(0, used);
            if (n > 0 && is_reply(seq)) {
                if (replies_.size() < max_replies) replies_.emplace_back(seq);
            } else if (n > 0) {
                std::string key = lookup_key(seq);
                if (!key.empty()) keys.push_back(key);
            }
        } else if (b < 0x80) {
            std::string key = lookup_key(buffer_.substr(0, 1));
            if (!key.empty())
                keys.push_back(key);
            else if (b != 0)  // NUL would look like the start of an extended key
                keys.emplace_back(1, static_cast<char>(b));
        } else {
            std::size_t len = utf8_length(b);
            char32_t u = len == 2 ? b & 0x1Fu : len == 3 ? b & 0x0Fu : b & 0x07u;
            bool valid = len != 0;
            for (std::size_t i = 1; valid && i < len && i < buffer_.size(); ++i) {
                valid = in(at(buffer_, i), 0x80, 0xBF);
                u = (u << 6) | (at(buffer_, i) & 0x3Fu);
            }
            // The rest of the character may still come; a byte that cannot continue it (a key
            // typed after a stray high byte) ends the wait, and the lead byte is dropped.
            if (valid && buffer_.size() < len) return;
            if (valid) {
                used = len;
                int ch = unicode_to_cp437(u);
                if (ch > 0) keys.emplace_back(1, static_cast<char>(ch));
            }
        }
        buffer_.erase(0, used);
    }
}

}  // namespace pc::term
