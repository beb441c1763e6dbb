// A PNG file read back as RGB pixels, for tests that compare what was shown or printed with a
// program's picture.
#pragma once

#include <string>
#include <vector>

namespace support {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes per pixel
    bool lit(int x, int y) const;    // not black
};
Image read_png(const std::string& path);

}  // namespace support
