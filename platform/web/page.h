// The page's own files (index.html, talvex.js, talvex.css), compiled into the program.
#pragma once

#include <optional>
#include <string_view>

namespace pc::web {

std::optional<std::string_view> page_file(std::string_view name);

}  // namespace pc::web
