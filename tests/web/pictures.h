// The headless picture of a screen, for comparing what the page shows with it: a text screen
// drawn as the colour adapter shows it (8 x 8 cells), a graphics screen as its PNG.
#pragma once

#include <string>

#include "support/png_image.h"

namespace webtest {

// `screen` is one dump of a transcript; a graphics screen's PNG is read from `dir`.
support::Image headless_picture(const std::string& screen, const std::string& dir);

// Pixels of `shot` that differ from `want` scaled by whole numbers to the shot's size; a
// difference inside one 8 x 8 cell is the blinking cursor and does not count. -1 when the shot
// is no whole-number scale of the picture.
int scaled_differences(const support::Image& shot, const support::Image& want);

// A PNG held in memory, as pixels.
support::Image png_of(const std::string& bytes);

}  // namespace webtest
