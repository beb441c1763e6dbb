// Whether this build runs under AddressSanitizer: its own memory is no measure of a program's,
// so tests of peak memory leave the figure out there.
#pragma once

namespace support {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif

}  // namespace support
