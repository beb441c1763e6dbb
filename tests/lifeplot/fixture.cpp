/*
 * Builds the files LIFEPLOT reads and starts the program on them. Creating an Install writes
 * WBL.CNF at once; write_library then turns parts and studies into study files and a library
 * through support::WeibullDatabase, and run starts LIFEPLOT in the same directory. Stored counts
 * follow the data unless a test gives one of 0 or more, which is written as it stands.
 */
#include "fixture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "support/weibull_install.h"

namespace lifeplot_test {

namespace fs = std::filesystem;

Install::Install(const std::string& display, const std::string& data_path) {
    write_cnf(display, data_path);
}

void Install::write_cnf(const std::string& display, const std::string& data_path) {
    write("WBL.CNF", support::wbl_cnf(data_path, display, "RELIABILITY LAB"));
}

namespace {

tvx::StudyValues values_of(const Study& s) {
    tvx::StudyValues v;
    v.TestValue = s.values;
    // Three values without states become "FFF". A given string is passed on with no check that its
    // length matches the values.
    v.ValueState = s.states.empty() ? std::string(s.values.size(), 'F') : s.states;
    v.record2 = tvx::Bytes(tvx::study_record_length, ' ');
    return v;
}

}  // namespace

void Install::write_library(const std::vector<Part>& parts, tvx::Layout layout, int stored_parts,
                            const std::string& data_dir) {
    const support::WeibullDatabase database(*this, data_dir);
    tvx::LibraryHeader header;
    header.PartCount = stored_parts >= 0 ? stored_parts : static_cast<int>(parts.size());
    // The letter in the header has to agree with the layout in which the records below are
    // written.
    header.FormatLetter = layout == tvx::Layout::current ? 'T' : ' ';
    std::vector<tvx::PartRecord> records;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        tvx::PartRecord rec;
        rec.PartNumber = parts[p].number;
        rec.CharTested = parts[p].tested;
        rec.PartStudyCount = parts[p].stored_study_count >= 0
                                 ? parts[p].stored_study_count
                                 : static_cast<int>(parts[p].studies.size());
        for (std::size_t s = 0; s < parts[p].studies.size(); ++s) {
            const Study& st = parts[p].studies[s];
            // The library keeps the real number of values even when stored_n puts another count
            // into the study file, so a test can make the two disagree.
            rec.studies.push_back({st.date, static_cast<int>(st.values.size())});
            // Parts and studies are numbered from 1 in the database, but from 0 in the vectors.
            const int part = static_cast<int>(p) + 1, study = static_cast<int>(s) + 1;
            if (st.stored_n >= 0)
                database.study_with_count(part, study, values_of(st), layout, st.stored_n);
            else
                database.study(part, study, values_of(st), layout);
        }
        records.push_back(std::move(rec));
    }
    database.library(header, records, layout);
}

support::RunResult Install::run(const std::string& keys, const support::Env& env) const {
    return support::run_program("LIFEPLOT", keys, dir, env);
}

std::vector<std::string> Install::printer_jobs() const {
    std::vector<std::string> names;
    // Iterating over a missing directory would throw; a run that printed nothing gives an empty
    // list.
    if (!fs::exists(dir + "/printer")) return names;
    for (const auto& e : fs::directory_iterator(dir + "/printer"))
        names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so sorting keeps comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

Study failures(std::vector<float> values, const std::string& date) {
    return {date, std::move(values), "", -1};
}

}  // namespace lifeplot_test
