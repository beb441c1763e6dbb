// Where a study file sits in its database, from its name and folder: a quality study
// <KIND>DATA/<volume>/<KIND>-<item>.<study> has its library in <KIND>DATA/<KIND>-LIB.<volume>; a
// Weibull study W-<part>-<study> has LIBRARY.W beside it.
#pragma once

#include <filesystem>
#include <string>

#include "records.h"

namespace tvxdb {

namespace fs = std::filesystem;

// The entry of `dir` that stands for `name`, found as the programs find it (pc::entry_named);
// `dir / name` when there is none.
fs::path find_beside(const fs::path& dir, const std::string& name);

struct QualityStudyPath {
    fs::path file, library;
    std::string kind;
    char volume = 'A';
    int item = 0, study = 0;
};
// Throws Refused when the name or folder is not that of a quality study.
QualityStudyPath locate_quality_study(const fs::path& path);
// The product's library record, checked: in use, 1 to 10 characteristics, sample size 1 to 6.
LibraryRecord product_of_study(const QualityStudyPath& where);

struct WeibullStudyPath {
    fs::path file, library;
    int part = 0, study = 0;
};
WeibullStudyPath locate_weibull_study(const fs::path& path);
// Whether LIBRARY.W gives the current layout ("T"); Refused when it cannot be read.
bool current_layout(const fs::path& library);

}  // namespace tvxdb
