// A small Weibull installation in a fresh directory for running LIFEXCHG headless: WBL.CNF
// with the data path WDATA\, a library and study files built with the shared encoders, and a
// stand-in LIFEMENU that only ends, so the hand-over can be seen without the real menu.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/installation.h"
#include "support/weibull_install.h"

namespace exchange {

struct Value {
    char state;
    float value;
    bool operator==(const Value&) const = default;
};

struct Part {
    std::string number, char_tested;
    std::vector<int> study_sizes;
};

struct Install : support::Installation {
    Install();

    const std::filesystem::path dir = root;
    const support::WeibullDatabase database{*this, "WDATA"};

    // LIBRARY.W with these parts (study dates "01-0s-2026").
    void library(const std::vector<Part>& parts, char format_letter = 'T') const;
    // W-p-s with these values, behind a record 1 and a record 2 header that must survive.
    void study(int part, int study, const std::vector<Value>& values) const;
    std::vector<Value> values(int part, int study) const;
    int library_size(int part, int study) const;
    // Every file of the data directory, name and bytes, to show nothing was written.
    std::vector<std::pair<std::string, std::string>> database_files() const;

    support::RunResult run(const std::string& keys, const support::Env& env = {}) const;
};

std::vector<Value> numbered_values(int n, char state = 'F');

}  // namespace exchange
