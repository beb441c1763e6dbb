// The selection and chart records of SHORTRUN that the statistics and the chart screen share
// with the selection screens: one entry per selected product, the target tables, the chart
// points and the chart's limits and window. Tables count from 1 as the screens do: entry 0 of
// every table is unused.
#pragma once

#include <array>
#include <string>

namespace shortrun {

inline constexpr int max_products = 10;
inline constexpr int max_studies = 5;  // study slots per product
inline constexpr int max_characteristics = 10;
inline constexpr int max_points = 500;

// One selected product.
struct ProductEntry {
    std::string product;         // ProductText, 16
    std::string identification;  // IdentificationText blank-padded to 10
    int item = 0;                // ItemNumber
    char letter = ' ';           // chart letter, "A" upward; blank until assigned
    std::string enabled;         // "Y" / "N" per characteristic; its length is NCHAR
    std::string short_names;     // first 4 characters of each characteristic name
    std::string study_label;     // StudyLabel1, 10
    int study_total = 0;         // StudyCount of the library record
    int studies_selected = 0;    // 0 to 5
    // Sample range of study slot 1..5 (index 0 unused); 0 = never set (the default range of
    // the last 25 samples is then taken when the points are built).
    std::array<int, max_studies + 1> range_from{};
    std::array<int, max_studies + 1> range_to{};
    int sample_size = 0;  // n, 1 to 6
    int reserved = 0;     // LibraryNumber, carried

    int char_count() const { return static_cast<int>(enabled.size()); }
    std::string short_name(int c) const { return short_names.substr(4 * (c - 1), 4); }
};

// Study numbers of the selected study slots, [product][slot].
using StudyNumberTable = std::array<std::array<int, max_studies + 1>, max_products + 1>;

// One plotted sample of one characteristic of one study of one product.
struct ChartPoint {
    char letter = ' ';                // the product's chart letter
    char characteristic_digit = '0';  // last digit of the characteristic number
    char study_digit = '0';           // last digit of the study number
    std::string study;                // the study number as text
    float upper = 0;                  // value on the upper (mean) chart
    float lower = 0;                  // value on the lower (range) chart
    // Where the point came from: product entry, study slot and characteristic. A run takes
    // its product and slot from its first point, so entries that share a letter keep their
    // own sample size and targets.
    int product = 0, slot = 0, characteristic = 0;
};

using ChartPointTable = std::array<ChartPoint, max_points + 1>;

struct ChartState {
    float upper_ucl = 0, upper_cl = 0, upper_lcl = 0;
    float lower_ucl = 0, lower_cl = 0, lower_lcl = 0;
    int point_count = 0;
    float product_count = 0;
    int first_shown = 0, last_shown = 0;  // window of points on screen
    int step = 0;                         // points the window moved by the last key
    int list_top = 0;                     // first line of the product list under the chart
    bool truncated = false;               // the points stopped at 500 with samples left
};

// Target tables by product 1..10, characteristic 1..10, study slot 1..5.
using TargetTable =
    std::array<std::array<std::array<float, max_studies + 1>, max_characteristics + 1>,
               max_products + 1>;

using ProductEntries = std::array<ProductEntry, max_products + 1>;

}  // namespace shortrun
