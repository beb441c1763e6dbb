// Pictures of graphics screens for terminals that can show images: the kitty graphics protocol
// (a PNG sent in base64 chunks) and sixel (a hand-written encoder for the few colours of the
// PC's graphics modes), and the queries that tell whether the terminal has either. Inside tmux
// every sequence is wrapped for its passthrough.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/screen.h"

namespace pc::term {

enum class ImageProtocol { none, kitty, sixel };

std::string base64(std::string_view bytes);

// Wraps a sequence for tmux's passthrough: ESC P tmux; ... ESC \ with every ESC inside doubled.
std::string tmux_wrap(std::string_view sequence);

// The kitty graphics query followed by DA1, which every terminal answers (the sentinel that
// ends the wait). In tmux the queries go through the passthrough and a plain DA1 follows.
std::string image_query(bool tmux);
// What the answers say: kitty when its query was answered OK, sixel when a DA1 answer has
// attribute 4.
ImageProtocol protocol_from_replies(const std::vector<std::string>& replies);
// True when `reply` is an answer to DA1.
bool is_da1_reply(std::string_view reply);

// A PNG shown over `columns` x `rows` cells from the cursor's cell, the cursor left in place
// (the terminal scales the picture to those cells).
std::string kitty_image(std::string_view png, bool tmux, int columns = 80, int rows = 25);
std::string kitty_delete(bool tmux);

// An indexed image: one byte per pixel, `palette[v]` the colour of value v.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<Rgb> palette;
};

// Scaling to `width` x `height`: enlarging repeats pixels; shrinking keeps any set pixel of
// the ones that fall together (so one-pixel lines survive), the first one found.
IndexedImage scale(const IndexedImage& image, int width, int height);
// The sixel sequence for an image (every pixel painted, so nothing behind it shows through).
std::string sixel(const IndexedImage& image);

// The image size that keeps the PC's proportions: the pixel size of 80 x 25 terminal cells times
// `scale` when the terminal tells its cell size, else CGA pixels 1 x 2 and Hercules pixels
// 1 x 1.5, times `scale`.
std::pair<int, int> sixel_size(const ModeInfo& mode, int cell_w_px, int cell_h_px, int scale = 1);

// The graphics screen's framebuffer and colours as an indexed image.
IndexedImage indexed_image(const Screen& screen);

}  // namespace pc::term
