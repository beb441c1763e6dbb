#include "report.h"

#include <cmath>

#include "files.h"
#include "locate.h"
#include "text.h"
#include "tvx/weibull_estimation.h"

namespace tvxdb {

namespace {

// A number as JSON: the shortest text that reads back to the same float, null when not finite.
std::string json_number(float value) {
    return std::isfinite(value) ? float_text(value) : "null";
}

// ---- Weibull --------------------------------------------------------------------------------

struct WeibullFigures {
    std::string study;
    float minimum_life = 0;
    int values = 0;
    tvx::Estimate estimate;
    float characteristic_life = NAN, b10_life = NAN, correlation = NAN;
};

// The study's values as the plot reads them: the layout from LIBRARY.W, record by record.
tvx::StudyData plotted_values(const fs::path& path, float minimum_life) {
    const WeibullStudyPath where = locate_weibull_study(path);
    roll_back_folder(where.library.parent_path());
    const bool current = current_layout(where.library);
    require_file(path);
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
    f.values = static_cast<int>(std::min(data.TestValue.size(), data.ValueState.size()));
    f.estimate = tvx::estimate(data, minimum_life);
    if (f.estimate.below_minimum)
        throw Refused(path.string() + ": a value is not above the minimum life " +
                      float_text(minimum_life) +
                      " (the plot shows \"MINIMUM LIFE LARGER THAN SMALLEST TEST VALUE\")");
    const tvx::Estimate& e = f.estimate;
    if (e.has_line) {
        f.characteristic_life = tvx::characteristic_life(e.a, e.b, minimum_life);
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
    for (std::size_t r = 0; r < e.Age.size(); ++r)
        out += std::string(r ? "," : "") + "{\"age\":" + json_number(e.Age[r]) +
               ",\"adjusted_rank\":" + json_number(e.AdjustedRank[r]) +
               ",\"median_rank\":" + json_number(e.MedianRank[r]) + "}";
    out += "],\"line\":";
    if (!e.has_line) return out + "null}\n";
    return out + "{\"slope\":" + json_number(e.b) +
           ",\"characteristic_life\":" + json_number(f.characteristic_life) +
           ",\"b10_life\":" + json_number(f.b10_life) +
           ",\"correlation\":" + json_number(f.correlation) + ",\"a\":" + json_number(e.a) +
           ",\"b\":" + json_number(e.b) + "}}\n";
}

}  // namespace

std::string weibull_report(const fs::path& study, float minimum_life, ReportForm form) {
    const WeibullFigures f = weibull_figures(study, minimum_life);
    return form == ReportForm::json ? weibull_json(f) : weibull_text(f);
}

}  // namespace tvxdb
