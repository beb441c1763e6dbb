#pragma once

#include <optional>
#include <string>

namespace pc {

// Date text "mm-dd-yyyy" and time text "hh:mm:ss"; fixed by TALVEX_CLOCK when set.
class Clock {
  public:
    explicit Clock(std::optional<std::string> fixed = std::nullopt) : fixed_(std::move(fixed)) {}
    std::string date_text() const;
    std::string time_text() const;

  private:
    std::optional<std::string> fixed_;
};

}  // namespace pc
