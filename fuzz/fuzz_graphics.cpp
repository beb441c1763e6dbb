// The graphics screen on arbitrary input: a viewport, a world window and primitives with
// coordinates taken from the bytes (huge, negative, infinite and NaN values included), then the
// rest of the bytes as a draw string. Nothing may write outside the framebuffer or hang.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "pc/screen.h"

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    double real() {
        double v = 0;
        if (size < sizeof v) return 0;
        std::memcpy(&v, data, sizeof v);
        data += sizeof v;
        size -= sizeof v;
        return v;
    }
    int whole() {
        std::int16_t v = 0;
        if (size < sizeof v) return 0;
        std::memcpy(&v, data, sizeof v);
        data += sizeof v;
        size -= sizeof v;
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static constexpr pc::Mode modes[] = {pc::Mode::cga640, pc::Mode::cga320, pc::Mode::herc720};
    pc::Screen screen;
    screen.set_mode(modes[data[0] % 3]);
    Bytes in{data + 1, size - 1};
    screen.set_viewport(in.whole(), in.whole(), in.whole(), in.whole());
    screen.set_window(in.real(), in.real(), in.real(), in.real());
    screen.line(in.real(), in.real(), in.real(), in.real(), in.whole(),
                pc::LineStyle::of(static_cast<std::uint16_t>(in.whole())));
    screen.box(in.real(), in.real(), in.real(), in.real(), in.whole(), pc::BoxFill::filled);
    screen.circle(in.real(), in.real(), in.real(), in.whole(), in.real());
    const pc::PixelBlock block = screen.get_block(in.whole(), in.whole(), in.whole(), in.whole());
    screen.clear_block(in.whole(), in.whole(), in.whole(), in.whole());
    screen.put_block(in.whole(), in.whole(), block);
    screen.draw(std::string_view(reinterpret_cast<const char*>(in.data), in.size));
    return 0;
}
