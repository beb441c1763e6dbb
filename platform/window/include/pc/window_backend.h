// The window backend: the PC's screen in a desktop window, pixel for pixel.
#pragma once

#include <memory>
#include <string>

#include "pc/backend.h"

namespace pc {

struct Settings;

// Connects to the suite's window (or opens it when this is the first program of the suite).
// Throws std::invalid_argument when no window can be opened.
std::unique_ptr<Backend> make_window_backend(const Settings& settings, std::string program);

}  // namespace pc
