// A SHORTRUN installation for the screen tests: "SP.DAT" and products described in a few
// words (characteristics, sample size, studies of so many samples), written as a quality
// database with support::QualityDatabase.
#pragma once

#include <string>
#include <vector>

#include "support/installation.h"
#include "support/transcript.h"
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

struct Install : support::Installation {
    explicit Install(const std::string& display = "C", const std::string& scheme = "C");

    void write_library(const std::vector<Product>& products, const std::string& kind = "CTL",
                       char volume = 'A') const;
    void write_labels(const std::string& kind, const std::vector<std::string>& labels) const;
    support::RunResult run(const std::string& keys, const support::Env& env = {}) const;
    // Every file and folder below the root except the transcript and the printer folder.
    std::set<std::string> files() const;
};

}  // namespace shortrun_test
