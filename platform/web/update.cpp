/*
 * Compares two frames to find the one rectangle that encloses their differences, then packs its
 * pixels behind a fixed-size header into a byte string. The encoder skips the comparison when
 * there is no earlier frame or its size differs, and takes the whole frame instead.
 */
#include "update.h"

#include <algorithm>

namespace pc::web {
namespace {

void put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

// Both frames must have the same size, since the width of `now` indexes the rows of both.
Rect changed_rect(const window::Frame& before, const window::Frame& now) {
    int min_x = now.width, max_x = -1, min_y = -1, max_y = -1;
    for (int y = 0; y < now.height; ++y) {
        const auto row = static_cast<std::size_t>(y * now.width);
        const auto* a = &before.pixels[row];
        const auto* b = &now.pixels[row];
        if (std::equal(a, a + now.width, b)) continue;
        if (min_y < 0) min_y = y;
        max_y = y;
        // The row is known to differ, so this scan and the one from the right stop inside it
        // without a bounds check.
        int x = 0;
        while (a[x] == b[x]) ++x;
        min_x = std::min(min_x, x);
        x = now.width - 1;
        while (a[x] == b[x]) --x;
        max_x = std::max(max_x, x);
    }
    if (min_y < 0) return {};
    // The bounds are inclusive, hence the + 1: columns 3 to 5 give a width of 3.
    return {min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

std::string encode_update(const window::Frame* before, const window::Frame& now) {
    const bool whole =
        before == nullptr || before->width != now.width || before->height != now.height;
    const Rect r = whole ? Rect{0, 0, now.width, now.height} : changed_rect(*before, now);
    std::string out;
    // Type byte, six 16-bit values, 16 colours of 3 bytes and the cursor's 10 bytes: 71 before the
    // pixels.
    out.reserve(1 + 12 + 48 + 10 + static_cast<std::size_t>(r.w * r.h));
    out.push_back('F');
    for (int v : {now.width, now.height, r.x, r.y, r.w, r.h}) put16(out, v);
    for (const Rgb& c : now.palette)
        out.append({static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)});
    out.push_back(now.cursor ? 1 : 0);
    for (int v : {now.cursor_x, now.cursor_y, now.cursor_w, now.cursor_h}) put16(out, v);
    out.push_back(static_cast<char>(now.cursor_colour));
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto* row = &now.pixels[static_cast<std::size_t>(y * now.width + r.x)];
        out.append(reinterpret_cast<const char*>(row), static_cast<std::size_t>(r.w));
    }
    return out;
}

}  // namespace pc::web
