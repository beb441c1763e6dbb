// The selection and chart records of SHORTRUN that the statistics and the chart screen share
// with the selection screens: one entry per selected product, the target tables, the chart
// points and the chart's limits and window.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace shortrun {

inline constexpr int max_products = 10;
inline constexpr int max_studies = 5;  // study slots per product
inline constexpr int max_points = 500;

// One selected product.
struct ProductEntry {
    std::string product;         // ProductText, 16
    std::string identification;  // IdentificationText, blank-padded to 10
    int item = 0;                // ItemNumber
    char letter = ' ';           // chart letter, "A" upward; blank until assigned
    std::string enabled;         // one "Y" / "N" per characteristic, blanks beyond NCHAR (10)
    std::string short_names;     // 4 characters per characteristic (40)
    std::string study_label;     // StudyLabel1, 10
    int study_total = 0;         // StudyCount of the library record
    int studies_selected = 0;    // 0 to 5
    std::string range_from;      // first sample of slots 1..5: five right-aligned 4-char numbers
    std::string range_to;        // last sample of slots 1..5, same form
    int sample_size = 0;         // n
    int reserved = 0;            // LibraryNumber, carried

    // NCHAR: the length of `enabled` without trailing blanks, at most 10.
    int char_count() const;
};

// Study numbers of the selected study slots: StudyNumbers(p, s) is at [p - 1][s - 1].
using StudyNumberTable = std::array<std::array<int, max_studies>, max_products>;

// A target per product, characteristic and study slot (Xdb, or Rbar / SD), 1-based access.
class TargetTable {
  public:
    float& operator()(int product, int characteristic, int slot) {
        return values_[index(product, characteristic, slot)];
    }
    float operator()(int product, int characteristic, int slot) const {
        return values_[index(product, characteristic, slot)];
    }
    void clear() { values_.fill(0); }

  private:
    static std::size_t index(int p, int k, int s) {
        return static_cast<std::size_t>(((p - 1) * 10 + (k - 1)) * max_studies + (s - 1));
    }
    std::array<float, max_products * 10 * max_studies> values_{};
};

// One plotted sample of one characteristic of one study of one product.
struct ChartPoint {
    char letter = ' ';       // the product's chart letter
    char char_digit = '0';   // last digit of the characteristic number
    char study_digit = '0';  // last digit of the study number
    std::string study;       // the study number as text
    float upper = 0;         // value on the upper (mean) chart
    float lower = 0;         // value on the lower (range) chart
    // Where the point came from: product entry, study slot, characteristic (1-based). Runs
    // take their product and slot from their first point, so entries that share a letter
    // keep their own sample size and targets.
    int product = 0, slot = 0, characteristic = 0;
};

struct ChartState {
    float upper_ucl = 0, upper_cl = 0, upper_lcl = 0;
    float lower_ucl = 0, lower_cl = 0, lower_lcl = 0;
    int point_count = 0;
    float product_count = 0;
    int first_shown = 1, last_shown = 0;
    int step = 0;
    int list_top = 1;
    // True when the points stopped at 500 before every sample was taken.
    bool truncated = false;
};

}  // namespace shortrun
