// The numbers behind the pictures: `tvxdb weibull` reports the estimation the probability plot
// draws for a study, `tvxdb chart` the centre lines, limits and zone tests the multi-
// characteristic chart draws for each characteristic of a quality study. Both are computed by
// the programs' own routines in common.
#pragma once

#include <filesystem>
#include <string>

namespace tvxdb {

enum class ReportForm { text, json };

// The Weibull estimation of study W-p-s with the minimum life `minimum_life`. Refused when a
// value is not above the minimum life (the plot shows its message and no line then).
std::string weibull_report(const std::filesystem::path& study, float minimum_life, ReportForm form);

// For each characteristic of quality study <KIND>-<item>.<study>: the window of the newest 25
// samples, the X (X-bar) and R (moving range) charts' centre lines and limits and where they
// come from, the zone rule that fires, with the samples it looked at, every sample of the
// window beyond a limit, and the capability view's mean and sigma with Cp and Cpk.
std::string chart_report(const std::filesystem::path& study, ReportForm form);

}  // namespace tvxdb
