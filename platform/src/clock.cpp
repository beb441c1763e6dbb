#include "pc/clock.h"

#include <cstdio>
#include <ctime>

namespace pc {
namespace {

std::string now_text(const char* format) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::size_t n = std::strftime(buf, sizeof buf, format, &local);
    return std::string(buf, n);
}

}  // namespace

// A fixed clock is "mm-dd-yyyy hh:mm:ss", checked when the settings were read.
std::string Clock::date_text() const {
    return fixed_ ? fixed_->substr(0, 10) : now_text("%m-%d-%Y");
}

std::string Clock::time_text() const {
    return fixed_ ? fixed_->substr(11, 8) : now_text("%H:%M:%S");
}

}  // namespace pc
