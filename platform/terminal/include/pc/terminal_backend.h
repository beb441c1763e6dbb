// The terminal backend: the terminal driven directly, keys decoded from its input.
#pragma once

#include <memory>
#include <string>

#include "pc/backend.h"

namespace pc {

struct Settings;

// Throws std::runtime_error when standard input and output are not a usable terminal.
std::unique_ptr<Backend> make_terminal_backend(const Settings& settings, std::string program);

}  // namespace pc
