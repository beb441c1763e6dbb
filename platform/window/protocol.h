// The messages between a program and the suite's window process, over one stream socket that
// every program of the suite inherits across its hand-over:
//   program -> window   'F' a frame to show, 'T' the window's title
//   window -> program   'K' a key (one byte, or 0 and the scan code), 'Q' end the program
// Each message is its type byte, its payload length (4 bytes, least significant first) and the
// payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame.h"

namespace pc::window {

struct Message {
    char type = 0;
    std::string payload;
};

// Longer payloads are refused: the largest frame is 720 x 348 pixels.
inline constexpr std::size_t max_payload = 1 << 20;

std::string encode(char type, std::string_view payload);
std::string encode_frame(const Frame& frame);
// nullopt when the payload is not a whole frame.
std::optional<Frame> decode_frame(std::string_view payload);

// Collects bytes as they arrive and hands back whole messages.
class MessageReader {
  public:
    void add(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole message, or nullopt. A message longer than max_payload is a broken
    // stream: `broken()` turns true and no message comes out any more.
    std::optional<Message> next();
    bool broken() const { return broken_; }

  private:
    std::string buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

}  // namespace pc::window
