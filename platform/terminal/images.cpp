/*
 * Turns a screen's pixels into escape sequences that show them as an image in a terminal, by the
 * kitty protocol or as sixels. The replies to image_query() go to protocol_from_replies(), which
 * picks between the two. For sixels, indexed_image() takes the pixels and palette from the screen,
 * scale() fits them to a size such as sixel_size() gives, and sixel() encodes them. The kitty path
 * takes finished PNG bytes instead. Under tmux, queries and kitty sequences are wrapped so that
 * they reach the outer terminal.
 */
#include "images.h"

#include <algorithm>

namespace pc::term {
namespace {

constexpr std::string_view kitty_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view da1 = "\x1b[c";
// A multiple of 4, so a split never cuts through a base64 group.
constexpr std::size_t kitty_chunk = 4096;

std::string wrapped(std::string_view sequence, bool tmux) {
    return tmux ? tmux_wrap(sequence) : std::string(sequence);
}

// Adding 127 before the division rounds to the nearest percent; 255 gives exactly 100.
int percent(std::uint8_t c) {
    return (c * 100 + 127) / 255;
}

// A repeat code takes at least three characters, so shorter runs are written out plainly. A count
// of 0 writes nothing, which sixel_row() relies on for its first flush.
void append_run(std::string& out, char ch, int count) {
    if (count >= 3)
        out += "!" + std::to_string(count) + ch;
    else
        out.append(static_cast<std::size_t>(count), ch);
}

// One colour's row of sixels in the band starting at y0, run-length encoded, without the
// empty sixels at its end.
std::string sixel_row(const IndexedImage& image, int y0, std::uint8_t value) {
    std::string out;
    char run = 0;
    int count = 0;
    int blanks = 0;  // empty sixels not yet written (dropped when the row ends with them)
    for (int x = 0; x < image.width; ++x) {
        int bits = 0;
        for (int dy = 0; dy < 6 && y0 + dy < image.height; ++dy) {
            if (image.pixels[pixel_index(image.width, x, y0 + dy)] == value) bits |= 1 << dy;
        }
        // Bit 0 is the top pixel of the six. With only the top two set, bits is 3 and the
        // character is 'B'; with none set it is '?'.
        char ch = static_cast<char>(63 + bits);
        if (ch == '?') {
            ++blanks;
            continue;
        }
        // A gap turns into a run only once a drawn sixel follows it. For '~', four empty sixels
        // and '~', this writes the first '~' and makes the gap the current run; the next test then
        // writes "!4?", giving "~!4?~" in the end.
        if (blanks > 0) {
            append_run(out, run, count);
            run = '?';
            count = blanks;
            blanks = 0;
        }
        if (ch != run) {
            append_run(out, run, count);
            run = ch;
            count = 0;
        }
        ++count;
    }
    append_run(out, run, count);
    return out;
}

}  // namespace

std::string base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte keeps values above 127 from being sign-extended into the
        // other bits.
        std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

std::string tmux_wrap(std::string_view sequence) {
    std::string out = "\x1bPtmux;";
    for (char c : sequence) {
        // Each inner escape is doubled, otherwise tmux would take the sequence's own terminator as
        // the end of the wrapper.
        if (c == '\x1b') out += '\x1b';
        out += c;
    }
    return out + "\x1b\\";
}

std::string image_query(bool tmux) {
    if (!tmux) return std::string(kitty_query) + std::string(da1);
    // The wrapped queries go to the outer terminal, while the bare one at the end is answered by
    // tmux itself.
    return tmux_wrap(kitty_query) + tmux_wrap(da1) + std::string(da1);
}

bool is_da1_reply(std::string_view reply) {
    return reply.starts_with("\x1b[?") && reply.ends_with('c');
}

ImageProtocol protocol_from_replies(const std::vector<std::string>& replies) {
    bool sixel = false;
    for (const std::string& r : replies) {
        // Kitty wins whatever the order of the replies, even after one that offered sixel.
        if (r.starts_with("\x1b_G") && r.find(";OK") != std::string::npos)
            return ImageProtocol::kitty;
        if (!is_da1_reply(r)) continue;
        // The prefix test guarantees at least four characters here. Semicolons at both ends let 4
        // match in any position but not inside 64: "62;4" becomes ";62;4;".
        std::string params = ";" + r.substr(3, r.size() - 4) + ";";
        if (params.find(";4;") != std::string::npos) sixel = true;
    }
    return sixel ? ImageProtocol::sixel : ImageProtocol::none;
}

std::string kitty_image(std::string_view png, bool tmux, int columns, int rows) {
    std::string data = base64(png);
    std::string out;
    // The at == 0 test sends one sequence even for empty data. The image's keys go only in the
    // first chunk, and m=1 announces that more follow.
    for (std::size_t at = 0; at < data.size() || at == 0; at += kitty_chunk) {
        bool last = at + kitty_chunk >= data.size();
        std::string seq = "\x1b_G";
        if (at == 0)
            seq += "a=T,f=100,i=1,q=2,c=" + std::to_string(columns) + ",r=" + std::to_string(rows) +
                   ",C=1,";
        seq += last ? "m=0;" : "m=1;";
        seq += data.substr(at, kitty_chunk);
        seq += "\x1b\\";
        out += wrapped(seq, tmux);
    }
    return out;
}

std::string kitty_delete(bool tmux) {
    return wrapped("\x1b_Ga=d,q=2\x1b\\", tmux);
}

namespace {

// The source pixels [first, last) that target pixel `i` of `target` covers (at least one).
std::pair<int, int> source_span(int i, int source, int target) {
    int first = static_cast<int>(static_cast<long>(i) * source / target);
    int last = static_cast<int>(static_cast<long>(i + 1) * source / target);
    // When enlarging, a span can come out empty: pixel 0 of 200 scaled to 400 gives 0 to 0,
    // widened here to 0 to 1.
    return {first, std::max(last, first + 1)};
}

}  // namespace

IndexedImage scale(const IndexedImage& image, int width, int height) {
    IndexedImage out{width, height, {}, image.palette};
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        auto [y0, y1] = source_span(y, image.height, height);
        for (int x = 0; x < width; ++x) {
            auto [x0, x1] = source_span(x, image.width, width);
            std::uint8_t v = 0;
            // Takes the first non-zero pixel of the span, so thin lines on a background of 0
            // survive shrinking. Colour numbers could not be averaged.
            for (int sy = y0; sy < y1 && v == 0; ++sy)
                for (int sx = x0; sx < x1 && v == 0; ++sx)
                    v = image.pixels[pixel_index(image.width, sx, sy)];
            out.pixels[pixel_index(width, x, y)] = v;
        }
    }
    return out;
}

std::string sixel(const IndexedImage& image) {
    std::string out =
        "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(image.height);
    for (std::size_t v = 0; v < image.palette.size(); ++v) {
        const Rgb& c = image.palette[v];
        out += "#" + std::to_string(v) + ";2;" + std::to_string(percent(c.r)) + ";" +
               std::to_string(percent(c.g)) + ";" + std::to_string(percent(c.b));
    }
    for (int y0 = 0; y0 < image.height; y0 += 6) {
        bool first = true;
        // Each band is drawn once per colour: "$" goes back to its left edge for the next colour
        // and "-" moves down to the next band.
        for (std::size_t v = 0; v < image.palette.size(); ++v) {
            std::string row = sixel_row(image, y0, static_cast<std::uint8_t>(v));
            if (row.empty()) continue;
            if (!first) out += "$";
            out += "#" + std::to_string(v) + row;
            first = false;
        }
        out += "-";
    }
    return out + "\x1b\\";
}

std::pair<int, int> sixel_size(const ModeInfo& mode, int cell_w_px, int cell_h_px, int scale) {
    if (cell_w_px > 0 && cell_h_px > 0) return {80 * cell_w_px * scale, 25 * cell_h_px * scale};
    // This width has its height stretched by half, so 350 lines become 525 before scaling.
    if (mode.width_px == 720) return {720 * scale, mode.height_px * 3 / 2 * scale};
    return {640 * scale, 400 * scale};
}

IndexedImage indexed_image(const Screen& screen) {
    IndexedImage image{screen.info().width_px, screen.info().height_px, screen.framebuffer(), {}};
    std::uint8_t top = 0;
    for (std::uint8_t v : image.pixels) top = std::max(top, v);
    // The palette stops at the highest value in use, which spares sixel() needless passes. The
    // counter is an int because a byte would wrap at 255 and never end the loop.
    for (int v = 0; v <= top; ++v)
        image.palette.push_back(screen.pixel_rgb(static_cast<std::uint8_t>(v)));
    return image;
}

}  // namespace pc::term
