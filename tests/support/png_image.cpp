/*
 * Decodes a PNG file through libpng's simplified API into packed RGB bytes, and tests single
 * pixels for being anything but black.
 */
#include "png_image.h"

#include <png.h>

#include <stdexcept>

namespace support {

bool Image::lit(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return rgb[i] || rgb[i + 1] || rgb[i + 2];
}

Image read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGB;
    Image out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, the layout lit() counts on: with width 10,
    // pixel (2, 1) starts at byte 36.
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    return out;
}

}  // namespace support
