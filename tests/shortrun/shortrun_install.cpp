/*
 * Turns short product descriptions into a quality database on disk, next to the SP.DAT that the
 * constructor writes, and runs SHORTRUN there. write_library walks the products once, writing each
 * one's characteristics and studies while it collects the library records, which go out last. Item
 * and study numbers are vector positions counted from 1, so the order of the input decides the
 * numbering.
 */
#include "shortrun_install.h"

#include "support/quality_install.h"

namespace shortrun_test {

namespace {

tvx::SampleRecord sample_of(const Product& p, bool deleted, const std::string& date) {
    tvx::SampleRecord sample;
    // The deletion mark takes the place of the date; time and measurements are filled in as for a
    // live sample.
    sample.Date = deleted ? "DLT" : date;
    sample.Time = "08:00";
    for (std::size_t c = 0; c < p.chars.size(); ++c) {
        tvx::CharacteristicBlock block;
        block.Flag = 'T';
        // Values climb by 0.1 whatever the nominal: size 3 gives 10.0, 10.1, 10.2. The second
        // bound keeps the index below max_sample_size when a product asks for more.
        for (int j = 0; j < p.sample_size && j < tvx::max_sample_size; ++j)
            block.Measurement[static_cast<std::size_t>(j)] = 10.0f + 0.1f * static_cast<float>(j);
        sample.blocks.push_back(block);
    }
    return sample;
}

void write_product(const support::QualityDatabase& db, int item, const Product& p) {
    std::vector<tvx::CharacteristicRecord> chars;
    for (const Characteristic& c : p.chars) {
        tvx::CharacteristicRecord record;
        record.CharName = c.name;
        record.Nominal = c.nominal;
        chars.push_back(record);
    }
    if (!chars.empty()) db.characteristics(item, chars);
    const int char_count = static_cast<int>(p.chars.size());
    for (std::size_t s = 0; s < p.studies.size(); ++s) {
        const Study& study = p.studies[s];
        // A skipped study still uses up its number: if the second of three has no file, studies 1
        // and 3 are written.
        if (!study.file) continue;
        tvx::StudyHeaderRecord header;
        header.StudyAttribute1 = study.attribute;
        std::vector<tvx::SampleRecord> samples;
        // Only the first sample can carry the deletion mark, so a deleted study with zero samples
        // shows none.
        for (int k = 1; k <= study.samples; ++k)
            samples.push_back(sample_of(p, k == 1 && study.deleted, study.date));
        db.study(item, static_cast<int>(s) + 1, header, samples, char_count, p.sample_size);
    }
}

tvx::LibraryRecord library_record(const Product& p) {
    tvx::LibraryRecord record;
    record.Status = p.deleted ? "DLT" : "";
    record.ProductText = p.text;
    record.IdentificationText = p.id;
    record.StudyLabel1 = p.study_label;
    // Zero counts as an override; only a negative value falls back to the real size.
    record.CharCount =
        p.stored_char_count >= 0 ? p.stored_char_count : static_cast<int>(p.chars.size());
    record.SampleSize = p.sample_size;
    record.StudyCount =
        p.stored_study_count >= 0 ? p.stored_study_count : static_cast<int>(p.studies.size());
    return record;
}

}  // namespace

Product product(const std::string& text, const std::string& id, int chars, int studies,
                int samples) {
    Product p;
    p.text = text;
    p.id = id;
    for (int c = 1; c <= chars; ++c)
        p.chars.push_back({"CH" + std::to_string(c) + " DIAMETER", 10.0f + static_cast<float>(c)});
    // The remainder keeps the day at two digits, so dates repeat after ten studies: 1 and 11 both
    // get 03-11-2025.
    for (int s = 1; s <= studies; ++s)
        p.studies.push_back(
            {samples, "03-1" + std::to_string(s % 10) + "-2025", "OP-" + std::to_string(s)});
    return p;
}

Install::Install(const std::string& display, const std::string& scheme) {
    write("SP.DAT", support::sp_dat("", display, scheme));
}

void Install::write_library(const std::vector<Product>& products, const std::string& kind,
                            char volume) const {
    const support::QualityDatabase db(*this, "", kind, volume);
    std::vector<tvx::LibraryRecord> records;
    for (std::size_t i = 0; i < products.size(); ++i) {
        records.push_back(library_record(products[i]));
        write_product(db, static_cast<int>(i) + 1, products[i]);
    }
    db.library(records);
}

void Install::write_labels(const std::string& kind, const std::vector<std::string>& labels) const {
    support::QualityDatabase(*this, "", kind).labels(labels);
}

support::RunResult Install::run(const std::string& keys, const support::Env& env) const {
    return run_in("", "SHORTRUN", keys, env);
}

std::set<std::string> Install::files() const {
    std::set<std::string> names;
    // rfind from position 0 is a prefix test, so names that merely contain these words further on
    // are kept.
    for (const std::string& name : tree())
        if (name.rfind("screen", 0) != 0 && name.rfind("printer", 0) != 0) names.insert(name);
    return names;
}

}  // namespace shortrun_test
