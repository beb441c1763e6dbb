/*
 * Builds the Weibull report and the control chart report of one study, as text or as JSON. Each
 * entry point first gathers its figures into a struct and then hands it to one of two writers, so
 * both forms show the same numbers. The study is located by its path and read under a
 * DatabaseReading, with the library read before the study because it gives the layout. The
 * statistics come from tvx; the code here picks the records, turns places in a series into sample
 * numbers and decides what is left out when a figure does not exist.
 */
#include "report.h"

#include <algorithm>
#include <cmath>

#include "files.h"
#include "locate.h"
#include "text.h"
#include "tvx/control_chart.h"
#include "tvx/weibull_estimation.h"

namespace tvxdb {

namespace {

// A number as JSON: the shortest text that reads back to the same float, null when not finite.
std::string json_number(float value) {
    // JSON has no way to write NaN or infinity.
    return std::isfinite(value) ? float_text(value) : "null";
}

// ---- Weibull --------------------------------------------------------------------------------

struct WeibullFigures {
    std::string study;
    float minimum_life = 0;
    int values = 0;
    tvx::Estimate estimate;
    // They stay NaN when no line can be fitted. NaN is written as "-" in text and null in JSON, so
    // a missing figure is not mistaken for 0.
    float characteristic_life = NAN, b10_life = NAN, correlation = NAN;
};

// The study's values as the plot reads them: the layout from LIBRARY.W, record by record.
tvx::StudyData plotted_values(const fs::path& path, float minimum_life) {
    const WeibullStudyPath where = locate_weibull_study(path);
    // Taken before the library is read and held until decoding ends, so that the layout and the
    // values come from the same state of the database.
    const DatabaseReading reading(where.library.parent_path());
    const bool current = current_layout(where.library);
    require_file(path);
    // The decoder asks by record number from 1, and read_records counts from 0. A record that is
    // not there whole is given as zero bytes of the full length.
    const auto record = [&](long n) {
        std::vector<Bytes> r =
            read_records(path, tvx::study_record_length, static_cast<std::size_t>(n - 1), 1);
        return r.empty() ? Bytes(tvx::study_record_length, 0) : r[0];
    };
    return tvx::decode_plotted_study(current ? tvx::Layout::current : tvx::Layout::older, record,
                                     minimum_life, record_count(path, tvx::study_record_length));
}

WeibullFigures weibull_figures(const fs::path& path, float minimum_life) {
    const tvx::StudyData data = plotted_values(path, minimum_life);
    WeibullFigures f;
    f.study = path.filename().string();
    f.minimum_life = minimum_life;
    // The smaller size counts the entries that have both a test value and a state.
    f.values = static_cast<int>(std::min(data.TestValue.size(), data.ValueState.size()));
    f.estimate = tvx::estimate(data, minimum_life);
    // Refused before the line is used: ln(age - minimum life) does not exist for an age at or
    // below the minimum.
    if (f.estimate.below_minimum)
        throw Refused(path.string() + ": a value is not above the minimum life " +
                      float_text(minimum_life) +
                      " (the plot shows \"MINIMUM LIFE LARGER THAN SMALLEST TEST VALUE\")");
    const tvx::Estimate& e = f.estimate;
    if (e.has_line) {
        f.characteristic_life = tvx::characteristic_life(e.a, e.b, minimum_life);
        // B10 is the life by which a tenth of the units are expected to have failed, hence 0.1.
        f.b10_life = tvx::life_at(0.1f, e.a, e.b, minimum_life);
        f.correlation = tvx::fit_correlation(e.X, e.Y);
    }
    return f;
}

std::string text_number(float value) {
    return std::isfinite(value) ? float_text(value) : "-";
}

std::string weibull_text(const WeibullFigures& f) {
    const tvx::Estimate& e = f.estimate;
    // What is not a failure is counted as a suspension: 10 values with 7 failures give 3
    // suspensions.
    std::string out = f.study + ": " + std::to_string(f.values) + " values, " +
                      std::to_string(e.R) + " failures, " + std::to_string(f.values - e.R) +
                      " suspensions; minimum life " + float_text(f.minimum_life) + "\n";
    out += "failure  age  adjusted rank  median rank\n";
    for (std::size_t r = 0; r < e.Age.size(); ++r)
        out += std::to_string(r + 1) + "  " + float_text(e.Age[r]) + "  " +
               float_text(e.AdjustedRank[r]) + "  " + float_text(e.MedianRank[r]) + "\n";
    if (!e.has_line) return out + "no fitted line: fewer than two failures at different ages\n";
    out += "slope (shape)        " + float_text(e.b) + "\n";
    out += "characteristic life  " + text_number(f.characteristic_life) + "\n";
    out += "B10 life             " + text_number(f.b10_life) + "\n";
    out += "correlation          " + text_number(f.correlation) + "\n";
    out += "line                 Y = " + float_text(e.a) + " + " + float_text(e.b) +
           " * ln(age - minimum life)\n";
    return out;
}

std::string weibull_json(const WeibullFigures& f) {
    const tvx::Estimate& e = f.estimate;
    std::string out = "{\"study\":" + json_string(to_utf8(f.study)) +
                      ",\"minimum_life\":" + json_number(f.minimum_life) +
                      ",\"values\":" + std::to_string(f.values) +
                      ",\"failures\":" + std::to_string(e.R) +
                      ",\"suspensions\":" + std::to_string(f.values - e.R) + ",\"ranks\":[";
    // The comma goes before each entry but the first, so none is left at the end of the list. The
    // std::string is needed because two plain literals cannot be joined with +.
    for (std::size_t r = 0; r < e.Age.size(); ++r)
        out += std::string(r ? "," : "") + "{\"age\":" + json_number(e.Age[r]) +
               ",\"adjusted_rank\":" + json_number(e.AdjustedRank[r]) +
               ",\"median_rank\":" + json_number(e.MedianRank[r]) + "}";
    out += "],\"line\":";
    if (!e.has_line) return out + "null}\n";
    // "slope" and "b" carry the same number: the one names the shape of the distribution, the
    // other belongs with "a" to the equation of the line.
    return out + "{\"slope\":" + json_number(e.b) +
           ",\"characteristic_life\":" + json_number(f.characteristic_life) +
           ",\"b10_life\":" + json_number(f.b10_life) +
           ",\"correlation\":" + json_number(f.correlation) + ",\"a\":" + json_number(e.a) +
           ",\"b\":" + json_number(e.b) + "}}\n";
}

// ---- control charts ------------------------------------------------------------------------

// A point of the window that lies beyond a limit of its chart.
struct Beyond {
    // Not a sample number: sample_of converts it, as samples without data have no place in the
    // series.
    int entry = 0;  // its place in the series, from 0
    bool x = true;  // the X (X-bar) chart, else the R (moving range) chart
    float value = 0;
    bool above = true;  // above the UCL, else below the LCL
    float limit = 0;
};

// The capability view's figures, and the indices where the tolerances allow them.
struct CapabilityIndices {
    tvx::Capability figures;
    bool has_ls = false, has_us = false;
    float LS = 0, US = 0;
    float cp = NAN, cpk = NAN;  // NaN where they are not given
};

struct ChartFigures {
    int number = 0;  // the characteristic, from 1
    tvx::ChartDefinition definition;
    tvx::ChartSeries series;
    // While this is false, the limits, zone, beyond and capability below keep their defaults and
    // mean nothing. The writers test it before they touch them.
    bool charted = false;  // the chart has two points or more, all readable
    tvx::ControlLimitSet limits;
    // 0 when no rule fired, -1 when the limits rest on too few points to be tested, 1 to 10 for
    // the rules listed in zone_rule_text.
    int zone = 0;  // the zone test's result code
    std::vector<Beyond> beyond;
    CapabilityIndices capability;
};

struct StudyCharts {
    std::string study;
    LibraryRecord product;
    int item = 0;
    tvx::SampleWindow window;
    std::vector<ChartFigures> charts;
};

// The samples of the window, oldest first, read record by record as the chart reads them.
std::vector<SampleRecord> window_samples(const fs::path& path, const tvx::SampleWindow& w,
                                         int nchar, int n) {
    std::vector<SampleRecord> samples;
    if (w.last < w.first) return samples;
    // Both ends belong to the window, hence the + 1. The first record of the file is not a sample,
    // so sample k lies at index k: a window of 6 to 30 reads 25 records from index 6.
    const std::size_t count = static_cast<std::size_t>(w.last - w.first + 1);
    for (const Bytes& r :
         read_records(path, study_record_length(nchar), static_cast<std::size_t>(w.first), count))
        samples.push_back(tvx::decode_sample(r, nchar, n));
    return samples;
}

// Every point of the window beyond its limits, in sample order, the X point before the range
// of the same sample. On individual readings the first point has no moving range.
std::vector<Beyond> points_beyond(const ChartFigures& f, int n) {
    std::vector<Beyond> out;
    const tvx::ControlLimitSet& l = f.limits;
    // A point exactly on a limit is not beyond it, although the first two zone rules do count such
    // a point. With a UCL of 10.5, a value of 10.5 is left out here and 10.6 is listed. A NaN
    // fails both comparisons.
    const auto check = [&](int j, bool x, float value, float lcl, float ucl) {
        if (value > ucl) out.push_back({j, x, value, true, ucl});
        if (value < lcl) out.push_back({j, x, value, false, lcl});
    };
    for (int j = 0; j < f.series.count; ++j) {
        const auto at = static_cast<std::size_t>(j);
        check(j, true, f.series.points[at], l.lcl_x, l.ucl_x);
        if (n >= 2 || j >= 1) check(j, false, f.series.spreads[at], l.lcl_r, l.ucl_r);
    }
    return out;
}

// The mean and sigma of every measurement of the window, as the capability view shows them;
// Cp = (US - LS) / 6 sigma where both tolerances are set, Cpk = the smaller of (US - mean) and
// (mean - LS) over 3 sigma, from the tolerances that are set.
CapabilityIndices capability_of(const ChartFigures& f, int n) {
    CapabilityIndices c;
    c.figures = tvx::CapabilityFigures(f.series, n);
    const float mean = c.figures.mean, sigma = c.figures.sigma;
    c.has_ls = !tvx::is_not_set(f.definition.spec.LS);
    c.has_us = !tvx::is_not_set(f.definition.spec.US);
    c.LS = f.definition.spec.LS;
    c.US = f.definition.spec.US;
    // With LS 9, US 12, mean 10 and sigma 0.25, Cp is 3 / 1.5 = 2. The upper side gives 2 / 0.75 =
    // 2.67 and the lower 1 / 0.75 = 1.33, so Cpk is 1.33, the side nearer its tolerance. With one
    // tolerance, Cpk is that side's figure and Cp stays NaN. A sigma of 0 gives no finite result,
    // and the writers then show no number.
    if (c.has_ls && c.has_us) c.cp = (c.US - c.LS) / (6 * sigma);
    if (c.has_us) c.cpk = (c.US - mean) / (3 * sigma);
    if (c.has_ls) {
        const float lower = (mean - c.LS) / (3 * sigma);
        c.cpk = c.has_us ? std::min(c.cpk, lower) : lower;
    }
    return c;
}

ChartFigures chart_of(const CharacteristicRecord& record, int number,
                      const std::vector<SampleRecord>& window, int n) {
    ChartFigures f;
    f.number = number;
    f.definition = tvx::chart_definition(record);
    f.series = tvx::chart_series(window, number, n);
    f.charted = f.series.count >= 2 && !f.series.unreadable;
    // A series with fewer than two points or an unreadable measurement stops here, before limits
    // are computed from it.
    if (!f.charted) return f;
    f.limits = tvx::ControlLimits(f.definition, f.series, n);
    f.zone = tvx::ZoneTest(f.limits.lcl_x, f.limits.ucl_x,
                           tvx::zone_test_count(f.limits, f.series.count), f.series.point_values());
    // Reads f.limits and f.series, so both must be filled in before this call.
    f.beyond = points_beyond(f, n);
    f.capability = capability_of(f, n);
    return f;
}

StudyCharts study_charts(const fs::path& path) {
    const QualityStudyPath where = locate_quality_study(path);
    const DatabaseReading reading(where.library.parent_path());
    StudyCharts s;
    s.study = path.filename().string();
    s.item = where.item;
    // The product comes before the study file: its characteristic count sets the length of a study
    // record, and without it the samples cannot be told apart.
    s.product = product_of_study(where);
    // Has to come before file_size, which on an error returns the largest possible number instead
    // of throwing; the test below would then speak of a wrong length where the file is missing.
    require_file(path);
    const int nchar = s.product.CharCount, n = s.product.SampleSize;
    const int length = study_record_length(nchar);
    std::error_code ec;
    // A remainder shows that the file and the library disagree on the number of characteristics,
    // or that the file was cut short. At 100 bytes a record, 2650 bytes are refused.
    if (fs::file_size(path, ec) % static_cast<std::uintmax_t>(length) != 0)
        throw Refused(path.string() + " does not hold whole records of " + std::to_string(length) +
                      " bytes (the product's " + std::to_string(nchar) +
                      " characteristics); the chart shows nothing");
    // One is taken off for the first record, which is not a sample: 31 records hold samples 1 to
    // 30.
    s.window = tvx::sample_window(record_count(path, length) - 1);
    const std::vector<SampleRecord> window = window_samples(path, s.window, nchar, n);
    const fs::path chars =
        find_beside(path.parent_path(), where.kind + "-" + std::to_string(where.item));
    std::vector<Bytes> records =
        read_records(chars, characteristic_record_length, 0, static_cast<std::size_t>(nchar));
    // Missing characteristic records are filled up with zero bytes, so that the loop below finds
    // one for each number up to nchar.
    records.resize(static_cast<std::size_t>(nchar), Bytes(characteristic_record_length, 0));
    for (int c = 1; c <= nchar; ++c)
        s.charts.push_back(
            chart_of(tvx::decode_characteristic_record(records[static_cast<std::size_t>(c - 1)]), c,
                     window, n));
    return s;
}

// What the rule of a result code found, in words.
std::string zone_rule_text(int code) {
    static const char* const rules[] = {
        "",
        "the newest point is on or below the lower control limit",
        "the newest point is on or above the upper control limit",
        "2 of the newest 3 points are in zone A or beyond, below the centre line",
        "2 of the newest 3 points are in zone A or beyond, above the centre line",
        "4 of the newest 5 points are in zone B or beyond, below the centre line",
        "4 of the newest 5 points are in zone B or beyond, above the centre line",
        "the newest 7 points are all below the centre line",
        "the newest 7 points are all above the centre line",
        "the newest 8 points each fall below the one before",
        "the newest 8 points each rise above the one before",
    };
    if (code == -1) return "limits computed from fewer than 8 points are not tested";
    // The code is the index into the table, whose entry 0 is a blank filler. The range test keeps
    // other codes from reading outside it.
    return code >= 1 && code <= 10 ? rules[code] : "";
}

// The study's sample numbers of the points the rule looked at, oldest first.
std::vector<long> zone_samples(const ChartFigures& f, long first_sample) {
    std::vector<long> out;
    const int k = tvx::zone_rule_points(f.zone);
    // Starts at the newest k entries: with 20 in the series and a rule of 3 points, entries 17, 18
    // and 19. The max keeps the start at 0 when the series is shorter than k, and a k of 0 gives
    // an empty list.
    for (int j = std::max(0, f.series.count - k); j < f.series.count; ++j)
        out.push_back(first_sample + f.series.positions[static_cast<std::size_t>(j)]);
    return out;
}

std::string name_of(const ChartFigures& f) {
    // Trimmed and already in UTF-8, so callers must not convert it again.
    return to_utf8(trim_right(f.definition.name));
}

std::string zone_text(const ChartFigures& f, long first_sample) {
    // A result of 0 has two meanings, told apart by the spread: either the rules were tried and
    // none fired, or the limits had no width to form zones from.
    if (f.zone == 0)
        return f.limits.has_spread() ? "  zone tests: no rule fires\n"
                                     : "  zone tests: none (the limits have no spread)\n";
    const tvx::ZoneMessage m = tvx::zone_message(f.zone);
    std::string out = "  zone tests: " + std::string(m.first) + " " + m.second + " (" +
                      zone_rule_text(f.zone) + ")";
    const std::vector<long> samples = zone_samples(f, first_sample);
    if (!samples.empty())
        out += samples.size() == 1 ? ", at sample " + std::to_string(samples[0])
                                   : ", samples " + std::to_string(samples.front()) + " to " +
                                         std::to_string(samples.back());
    return out + "\n";
}

long sample_of(const ChartFigures& f, const Beyond& b, long first_sample) {
    // positions gives an entry's place in the window, which may run ahead of the entry where
    // samples were skipped. With a first sample of 6 and position 4, the sample number is 10.
    return first_sample + f.series.positions[static_cast<std::size_t>(b.entry)];
}

std::string beyond_text(const ChartFigures& f, long first_sample, const std::string& x,
                        const std::string& r) {
    if (f.beyond.empty()) return "  beyond the limits: no sample\n";
    std::string out = "  beyond the limits:\n";
    for (const Beyond& b : f.beyond)
        out += "    sample " + std::to_string(sample_of(f, b, first_sample)) + "  " +
               (b.x ? x : r) + " " + float_text(b.value) +
               (b.above ? " above UCL " : " below LCL ") + float_text(b.limit) + "\n";
    return out;
}

std::string capability_text(const CapabilityIndices& c) {
    std::string out = "  capability: X bar " + text_number(c.figures.mean) + "  sigma " +
                      text_number(c.figures.sigma);
    if (c.has_ls) out += "  LS " + float_text(c.LS);
    if (c.has_us) out += "  US " + float_text(c.US);
    // Cp needs both tolerances and Cpk at least one, so the line ends here without either.
    if (!c.has_ls && !c.has_us) return out + "  (no tolerances: no Cp or Cpk)\n";
    if (c.has_ls && c.has_us) out += "  Cp " + text_number(c.cp);
    return out + "  Cpk " + text_number(c.cpk) + "\n";
}

std::string charts_text(const StudyCharts& s) {
    const int n = s.product.SampleSize;
    std::string out = s.study + ": product " + std::to_string(s.item) + " " +
                      to_utf8(trim_right(s.product.ProductText)) + ", sample size " +
                      std::to_string(n) + ", ";
    out += s.window.last < 1 ? "no samples\n"
                             : "samples " + std::to_string(s.window.first) + " to " +
                                   std::to_string(s.window.last) + " (the newest 25 at most)\n";
    const std::string x = n == 1 ? "X" : "X-bar", r = n == 1 ? "moving range" : "R";
    for (const ChartFigures& f : s.charts) {
        out += "characteristic " + std::to_string(f.number) + " " + name_of(f) + ": " +
               std::to_string(f.series.count) + " points";
        // Such a characteristic gets one line with the reason; going on would print default limits
        // as if they had been computed.
        if (!f.charted) {
            out += ", no chart (" +
                   std::string(f.series.unreadable ? "a measurement is not a number"
                                                   : "fewer than 2 samples with data") +
                   ")\n";
            continue;
        }
        const tvx::ControlLimitSet& l = f.limits;
        out +=
            ", limits " + std::string(l.source == tvx::LimitSource::spec ? "SPEC" : "CALC") + "\n";
        out += "  " + x + " chart: LCL " + float_text(l.lcl_x) + "  centre " +
               float_text(l.centre_x) + "  UCL " + float_text(l.ucl_x) + "\n";
        out += "  " + r + " chart: LCL " + float_text(l.lcl_r) + "  centre " +
               float_text(l.centre_r) + "  UCL " + float_text(l.ucl_r) + "\n";
        out += zone_text(f, s.window.first);
        out += beyond_text(f, s.window.first, x, r);
        out += capability_text(f.capability);
    }
    return out;
}

std::string limits_json(float lcl, float centre, float ucl) {
    return "{\"lcl\":" + json_number(lcl) + ",\"centre\":" + json_number(centre) +
           ",\"ucl\":" + json_number(ucl) + "}";
}

std::string zone_json(const ChartFigures& f, long first_sample) {
    // null also covers limits without spread; a reader tells the two cases apart by "has_spread"
    // in the same chart. A code of -1 is not null: it is written with its message and rule.
    if (f.zone == 0) return "null";
    const tvx::ZoneMessage m = tvx::zone_message(f.zone);
    std::string out = "{\"code\":" + std::to_string(f.zone) +
                      ",\"message\":" + json_string(std::string(m.first) + " " + m.second) +
                      ",\"rule\":" + json_string(zone_rule_text(f.zone)) + ",\"samples\":[";
    const std::vector<long> samples = zone_samples(f, first_sample);
    for (std::size_t k = 0; k < samples.size(); ++k)
        out += (k ? "," : "") + std::to_string(samples[k]);
    return out + "]}";
}

std::string beyond_json(const ChartFigures& f, long first_sample) {
    std::string out = "[";
    for (std::size_t k = 0; k < f.beyond.size(); ++k) {
        const Beyond& b = f.beyond[k];
        out += std::string(k ? "," : "") +
               "{\"sample\":" + std::to_string(sample_of(f, b, first_sample)) +
               ",\"chart\":" + json_string(b.x ? "x" : "r") + ",\"value\":" + json_number(b.value) +
               ",\"limit\":" + json_string(b.above ? "ucl" : "lcl") +
               ",\"limit_value\":" + json_number(b.limit) + "}";
    }
    return out + "]";
}

std::string optional_json(bool given, float value) {
    // LS and US are copied from the record even when they are not set, so the flag decides, not
    // the value.
    return given ? json_number(value) : "null";
}

std::string capability_json(const CapabilityIndices& c) {
    return "{\"mean\":" + json_number(c.figures.mean) +
           ",\"sigma\":" + json_number(c.figures.sigma) +
           ",\"ls\":" + optional_json(c.has_ls, c.LS) + ",\"us\":" + optional_json(c.has_us, c.US) +
           ",\"cp\":" + json_number(c.cp) + ",\"cpk\":" + json_number(c.cpk) + "}";
}

std::string chart_json(const ChartFigures& f, long first_sample) {
    std::string out = "{\"characteristic\":" + std::to_string(f.number) +
                      ",\"name\":" + json_string(name_of(f)) +
                      ",\"points\":" + std::to_string(f.series.count) +
                      ",\"charted\":" + (f.charted ? "true" : "false");
    // The object is closed early, so a reader must look at "charted" before asking for limits.
    if (!f.charted) return out + "}";
    const tvx::ControlLimitSet& l = f.limits;
    out += ",\"source\":" + json_string(l.source == tvx::LimitSource::spec ? "SPEC" : "CALC") +
           ",\"x\":" + limits_json(l.lcl_x, l.centre_x, l.ucl_x) +
           ",\"r\":" + limits_json(l.lcl_r, l.centre_r, l.ucl_r) +
           ",\"has_spread\":" + (l.has_spread() ? "true" : "false") +
           ",\"zone\":" + zone_json(f, first_sample) +
           ",\"beyond\":" + beyond_json(f, first_sample) +
           ",\"capability\":" + capability_json(f.capability);
    return out + "}";
}

std::string charts_json(const StudyCharts& s) {
    // Without samples "first_sample" is written as 0, whatever the window holds, while the list of
    // characteristics is still given.
    std::string out =
        "{\"study\":" + json_string(to_utf8(s.study)) + ",\"item\":" + std::to_string(s.item) +
        ",\"product\":" + json_string(to_utf8(trim_right(s.product.ProductText))) +
        ",\"sample_size\":" + std::to_string(s.product.SampleSize) +
        ",\"first_sample\":" + std::to_string(s.window.last < 1 ? 0 : s.window.first) +
        ",\"last_sample\":" + std::to_string(s.window.last) + ",\"characteristics\":[";
    for (std::size_t k = 0; k < s.charts.size(); ++k)
        out += (k ? "," : "") + chart_json(s.charts[k], s.window.first);
    return out + "]}\n";
}

}  // namespace

std::string weibull_report(const fs::path& study, float minimum_life, ReportForm form) {
    // The figures are complete before the first character is written, so a Refused leaves no half
    // report behind. The lock on the database is released by then too.
    const WeibullFigures f = weibull_figures(study, minimum_life);
    return form == ReportForm::json ? weibull_json(f) : weibull_text(f);
}

std::string chart_report(const fs::path& study, ReportForm form) {
    const StudyCharts s = study_charts(study);
    return form == ReportForm::json ? charts_json(s) : charts_text(s);
}

}  // namespace tvxdb
