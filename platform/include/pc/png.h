// PNG images of the screen: palette images with the fewest bits per pixel the mode needs
// (1 in 640 x 200 and 720 x 348, 2 in 320 x 200, 4 for the text page). Graphics modes give
// the framebuffer; text modes the cells drawn with the 8 x 14 font in 9-pixel cells on a
// 720 x 350 page (40-column text in cells twice as wide).
//
// Transcript images hold the pixels one to one. A print job's image holds every pixel as a
// block of whole pixels, so that the picture has the monitor's 4 : 3 proportions (2 x 5 in
// 640 x 200, 4 x 5 in 320 x 200, 2 x 3 in 720 x 348 and on the text page), and its pHYs
// chunk gives the exact 4 : 3 size for viewers that honour it.
//
// Either image has the screen's own colours, or the colours the screen comes out in on paper:
// pixel value 0 (the background, whatever its colour) white paper, white and light grey black
// ink, every other colour as it is. The palette index of a pixel is its value on the PC in
// both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Screen;

enum class PngScale { one_to_one, monitor };
enum class PngColours { screen, paper };

struct PixelScale {
    int x, y;
};
// The whole-number scale of a print job's image of `screen`'s mode.
PixelScale monitor_scale(const Screen& screen);

// Encodes screens one after another with the same row buffers and output text, grown on the
// first image and used again for the next ones. The PNG library's own state (zlib's window and
// tables, about 260 KiB) is taken and given back per image, so that two encoders of one
// program (the printer's and the transcript's) never hold it at the same time.
class PngEncoder {
  public:
    // The PNG of the screen; the bytes stay valid until the next call.
    const std::string& encode(const Screen& screen, PngScale scale = PngScale::one_to_one,
                              PngColours colours = PngColours::screen);

  private:
    std::string out_;
    std::vector<std::uint8_t> values_;  // one row of pixel values
    std::vector<std::uint8_t> packed_;  // the same row as PNG bytes
};

// One image with an encoder of its own.
std::string screen_png(const Screen& screen, PngScale scale = PngScale::one_to_one,
                       PngColours colours = PngColours::screen);

}  // namespace pc
