// What the page is sent of a new frame: only the rectangle of pixels that changed since the
// frame it has, with the palette and the cursor. One binary WebSocket message:
//   'F'  width height  x y w h  (each 2 bytes, least significant first)
//   palette: 16 x R G B
//   cursor: on (1 byte), x y w h (2 bytes each), colour (1 byte)
//   w x h colour indices of the rectangle, row by row (w = h = 0: only palette and cursor)
#pragma once

#include <string>

#include "frame.h"

namespace pc::web {

// `before` is the frame the page has, or nullptr when it has none; a frame of another size is
// sent whole.
std::string encode_update(const window::Frame* before, const window::Frame& now);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
// The smallest rectangle that holds every pixel that differs (w = h = 0 when none does).
Rect changed_rect(const window::Frame& before, const window::Frame& now);

}  // namespace pc::web
