// The headless backend: keys from a key script on standard input, screens to a transcript.
#pragma once

#include <memory>
#include <string>

#include "pc/backend.h"

namespace pc {

struct Settings;

// `program` names the running program in transcript dumps.
std::unique_ptr<Backend> make_headless_backend(const Settings& settings, std::string program);

}  // namespace pc
