// The pieces of the demo installation, one per database kind, and what they share: the seeded
// generator the data is drawn from. The pieces draw from one generator in a fixed order (the
// quality databases with their gauge files, then the Weibull libraries with their transfer
// files), so the same bytes come out every time.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "files.h"

namespace tvxdb {

// splitmix64: small, portable and the same on every machine.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double uniform() {  // (0, 1)
        return (static_cast<double>(next() >> 11) + 0.5) / 9007199254740992.0;
    }
    double normal() {
        const double u1 = uniform(), u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

  private:
    std::uint64_t state_;
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// `value` rounded to `decimals` places, as the package stores its readings.
inline float rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return static_cast<float>(std::round(value * scale) / scale);
}

// The quality databases of both kinds on volumes A and B, with their volume labels, the
// sample flags of one study and the gauge files of one product.
void add_quality_demo(const std::filesystem::path& dir, FileSet& files, Random& random);
// The Weibull libraries in both layouts ("WDATA" current, "WOLD" older) and the DIF and
// delimited files to import.
void add_weibull_demo(const std::filesystem::path& dir, FileSet& files, Random& random);

}  // namespace tvxdb
