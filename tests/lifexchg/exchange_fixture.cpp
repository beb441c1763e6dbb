/*
 * Turns short lists of parts and values into the database files LIFEXCHG works on, runs the
 * program there and reads the files back for comparison. The constructor lays out the folder,
 * library and study fill it, run starts the program, and the readers decode what is on disk
 * afterwards. The library's study sizes and the study files are written separately, so a test must
 * keep them in agreement itself.
 */
#include "exchange_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tvx/bytes.h"
#include "tvx/weibull_db.h"

namespace exchange {

namespace fs = std::filesystem;

Install::Install() {
    write("WBL.CNF", support::wbl_cnf("WDATA\\", "C", "HEADING"));
    write("menu/LIFEMENU", "#!/bin/sh\nexit 0\n");
    // The script must exist before its permissions are set, and without the execute bit it could
    // not be started as a program.
    fs::permissions(dir / "menu/LIFEMENU", fs::perms::owner_all);
    fs::create_directories(dir / "WDATA");
}

void Install::library(const std::vector<Part>& parts, char format_letter) const {
    std::vector<tvx::PartRecord> records;
    for (const Part& p : parts) {
        tvx::PartRecord record;
        record.PartNumber = p.number;
        record.CharTested = p.char_tested;
        record.PartStudyCount = static_cast<int>(p.study_sizes.size());
        // The date has room for one digit, so nine studies are the limit: a tenth would give
        // 01-010-2026.
        for (std::size_t s = 0; s < p.study_sizes.size(); ++s)
            record.studies.push_back({"01-0" + std::to_string(s + 1) + "-2026", p.study_sizes[s]});
        records.push_back(std::move(record));
    }
    database.library({static_cast<int>(parts.size()), format_letter}, records,
                     tvx::Layout::current);
}

void Install::study(int part, int study, const std::vector<Value>& values) const {
    tvx::StudyValues v;
    // Recognisable text and numbers fill parts of the 240 bytes, the last ending at 200 + 40 =
    // 240, so damage to the header shows up.
    v.record2 = tvx::Bytes(240, 0);
    tvx::put_text(v.record2, 0, 10, "OPERATOR-1");
    tvx::put_text(v.record2, 10, 10, "MACHINE-7");
    tvx::put_f32(v.record2, 20, 1.5f);
    tvx::put_f32(v.record2, 24, -2.25f);
    tvx::put_text(v.record2, 28, 10, "NOTE");
    tvx::put_text(v.record2, 200, 40, "TAIL BYTES OF RECORD TWO");
    for (const Value& value : values) {
        v.TestValue.push_back(value.value);
        v.ValueState += value.state;
    }
    database.study(part, study, v, tvx::Layout::current, tvx::Bytes(240, 'R'));
}

std::vector<Value> Install::values(int part, int study) const {
    const tvx::StudyValues v = database.read_study(part, study, tvx::Layout::current);
    std::vector<Value> out;
    for (std::size_t i = 0; i < v.TestValue.size(); ++i)
        out.push_back({v.ValueState[i], v.TestValue[i]});
    return out;
}

// Studies count from 1; a number outside the record throws from at.
int Install::library_size(int part, int study) const {
    const tvx::PartRecord record = database.read_part(part, tvx::Layout::current);
    return record.studies.at(static_cast<std::size_t>(study - 1)).StudySize;
}

std::vector<std::pair<std::string, std::string>> Install::database_files() const {
    std::vector<std::pair<std::string, std::string>> out;
    // The lock file a change leaves (empty, never deleted) is no part of the database's data.
    for (const auto& entry : fs::directory_iterator(dir / "WDATA"))
        if (entry.path().filename() != "TALVEX.LCK")
            out.emplace_back(entry.path().filename().string(),
                             support::read_file(entry.path().string()));
    // Directory order is unspecified, so sorting lets two snapshots be compared with ==.
    std::sort(out.begin(), out.end());
    return out;
}

support::RunResult Install::run(const std::string& keys, const support::Env& env) const {
    support::Env all = {{"TALVEX_PATH", (dir / "menu").string()}};
    all.insert(all.end(), env.begin(), env.end());
    return support::run_program("LIFEXCHG", keys, dir.string(), all);
}

std::vector<Value> numbered_values(int n, char state) {
    std::vector<Value> out;
    // Gives 1.25, 2.25 and so on; the quarter is exact in a float.
    for (int i = 1; i <= n; ++i) out.push_back({state, static_cast<float>(i) + 0.25f});
    return out;
}

}  // namespace exchange
