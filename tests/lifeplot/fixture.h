// A LIFEPLOT installation in a fresh directory: "WBL.CNF", a part library and study files
// written with the Weibull record encoders, and helpers to run the program and read what it
// showed and printed.
#pragma once

#include <string>
#include <vector>

#include "support/installation.h"
#include "support/png_image.h"
#include "tvx/weibull_db.h"

namespace lifeplot_test {

struct Study {
    std::string date;
    std::vector<float> values;
    std::string states;  // "C" suspended; empty = all failures
    int stored_n = -1;   // the count written into record 2; -1 = values.size()
};

struct Part {
    std::string number, tested;
    std::vector<Study> studies;
    int stored_study_count = -1;  // -1 = studies.size()
};

struct Install : support::Installation {
    const std::string dir = root.string();
    explicit Install(const std::string& display = "H", const std::string& data_path = "");
    void write_cnf(const std::string& display, const std::string& data_path);
    // LIBRARY.W and W-p-s under `data_dir` (relative to dir); `stored_parts` -1 = parts.size().
    void write_library(const std::vector<Part>& parts, tvx::Layout layout = tvx::Layout::current,
                       int stored_parts = -1, const std::string& data_dir = "");
    support::RunResult run(const std::string& keys, const support::Env& env = {}) const;
    std::string file(const std::string& name) const { return read(name); }
    std::vector<std::string> printer_jobs() const;  // sorted file names in printer/
};

// A study of failures at the given ages.
Study failures(std::vector<float> values, const std::string& date = "01-02-2026");

using support::Image;
using support::read_png;

}  // namespace lifeplot_test
