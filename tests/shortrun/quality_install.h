// A quality database installation for SHORTRUN's tests: "SP.DAT" and a library, characteristic
// files and study files of one kind and volume, written with the common record encoders, and
// helpers to run the program headless and read the screens it showed.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "tvx/quality_db.h"

namespace shortrun_test {

struct Characteristic {
    std::string name;
    float nominal = tvx::NotSetMarker;
};

struct Study {
    int samples = 0;
    std::string date = "03-14-2025";
    std::string attribute;
    bool deleted = false;
    bool file = true;  // false: the library counts the study but no file exists
};

struct Product {
    std::string text, id;
    std::vector<Characteristic> chars;
    int sample_size = 5;
    std::vector<Study> studies;
    bool deleted = false;
    std::string study_label = "OPERATOR";
    int stored_char_count = -1;   // -1: chars.size()
    int stored_study_count = -1;  // -1: studies.size()
};

// A product with `chars` characteristics named "CH1 ...", "CH2 ..." and `studies` studies of
// `samples` samples each.
Product product(const std::string& text, const std::string& id, int chars = 2, int studies = 1,
                int samples = 10);

struct Install {
    std::string dir = support::make_temp_dir();
    explicit Install(const std::string& display = "C", const std::string& scheme = "C");
    ~Install();
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

    // SP.DAT with an empty data path (the databases beside it).
    void write_setup(const std::string& display, const std::string& scheme);
    void write_library(const std::vector<Product>& products, const std::string& kind = "CTL",
                       char volume = 'A');
    void write_labels(const std::string& kind, const std::vector<std::string>& labels);
    support::RunResult run(const std::string& keys, const support::Env& env = {}) const;
    // Every file and directory under dir except the transcript, relative to dir.
    std::set<std::string> tree() const;
};

// Screen n of a transcript (from 1; negative counts from the end).
std::string screen(const std::string& transcript, int n);
// `length` cells of a screen's row from `col`, as code points.
std::u32string cells(const std::string& screen_text, int row, int col, std::size_t length);
std::u32string wide(const std::string& ascii);
// The colour pair "FB" of a cell, as the transcript shows it.
std::string colour(const std::string& screen_text, int row, int col);

}  // namespace shortrun_test
