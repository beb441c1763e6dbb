// Reading and writing a study's test values (current layout) and its size in the library, over
// the shared study file codecs. Every record is its own trapped step, so F10 after a device
// failure repeats just that record.
#include <algorithm>

#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/weibull_db.h"

namespace lifexchg {

namespace {

constexpr tvx::Layout layout = tvx::Layout::current;

// Pages 1 to `pages` of file 1 as they are on disk now (past the end: zero bytes).
std::vector<tvx::Bytes> read_pages(State& s, int pages) {
    std::vector<tvx::Bytes> out(static_cast<std::size_t>(pages));
    for (int m = 1; m <= pages; ++m)
        s.trap.step(602, [&] {
            out[static_cast<std::size_t>(m - 1)] = s.machine.disk().random(1).read(m + 2);
        });
    return out;
}

}  // namespace

void ReadStudyValues(State& s) {
    pc::Disk& disk = s.machine.disk();
    tvx::Bytes record2;
    s.trap.step(601, [&] {
        disk.close(1);
        record2 = disk.open_random(1, s.study_file, tvx::study_record_length).read(2);
    });
    // A damaged count never reaches past the six pages of the layout.
    int count = std::clamp<int>(tvx::get_i16(record2, 38), 0, capacity);
    tvx::StudyValues stored =
        tvx::decode_study(record2, read_pages(s, tvx::page_count(count)), layout);
    disk.close(1);

    StudyValues& v = s.values;
    v = StudyValues{};
    v.record2 = stored.record2;
    v.count = static_cast<int>(stored.TestValue.size());
    for (int k = 1; k <= v.count; ++k) {
        v.TestValue[k] = stored.TestValue[static_cast<std::size_t>(k - 1)];
        v.ValueState[k] = stored.ValueState.substr(static_cast<std::size_t>(k - 1), 1);
    }
}

// The value pages first, then the count in record 2: a write that stops half-way leaves the
// old count, which names only values that were already there.
void WriteStudyValues(State& s) {
    pc::Disk& disk = s.machine.disk();
    const StudyValues& v = s.values;
    s.trap.step(611, [&] {
        disk.close(1);
        disk.open_random(1, s.study_file, tvx::study_record_length);
    });
    tvx::StudyValues out;
    out.record2 = v.record2;
    out.pages = read_pages(s, tvx::page_count(v.count));
    for (int k = 1; k <= v.count; ++k) {
        out.TestValue.push_back(v.TestValue[k]);
        // A value without a state text of its own gets a blank.
        out.ValueState += v.ValueState[k].empty() ? ' ' : v.ValueState[k][0];
    }
    tvx::StudyRecords records = tvx::encode_study(out, layout);
    for (std::size_t m = 0; m < records.pages.size(); ++m)
        s.trap.step(612, [&] { disk.random(1).write(static_cast<long>(m) + 3, records.pages[m]); });
    s.trap.step(613, [&] { disk.random(1).write(2, records.record2); });
    disk.close(1);
}

void UpdateStudySize(State& s) {
    pc::Disk& disk = s.machine.disk();
    s.trap.step(621, [&] {
        disk.close(3);
        pc::RecordFile& library =
            disk.open_random(3, tvx::library_file_name(s.DataPath), tvx::library_record_length);
        tvx::Bytes record = library.read(s.part + 1);
        if (tvx::set_study_size(record, layout, s.study, s.values.count))
            library.write(s.part + 1, record);
    });
    disk.close(3);
}

}  // namespace lifexchg
