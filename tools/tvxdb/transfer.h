// CSV export and import of a quality study's samples and a Weibull study's values.
//
// Quality study CSV: header "sample,date,time,remark" then, for each characteristic c, "cC flag"
// and "cC x1" ... "cC xN" (N = the product's sample size); one row per sample. Flag "T" needs at
// least one measurement (an empty one is a missing reading); any other flag has none. Weibull study
// CSV: header "value,state"; one row per value.
//
// Import checks every row before anything is written; one bad row refuses the whole file with
// its row and line number. The study must be empty (or absent) unless appending.
#pragma once

#include <filesystem>
#include <string>

namespace tvxdb {

std::string export_csv(const std::filesystem::path& study);
// Reads the CSV file row by row (a row past the study's room is refused as soon as it is read)
// and writes the study (and the library where a count changes) all at once. Weibull states c
// and f are taken as C and F; any other state is kept. Returns what the user is told on
// standard error: the rows whose states are neither C nor F, by state ("" when there are none).
std::string import_csv(const std::filesystem::path& csv, const std::filesystem::path& study,
                       bool append);

}  // namespace tvxdb
