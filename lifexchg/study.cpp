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
        s.trap.step(Step::read_study_page, [&] {
            out[static_cast<std::size_t>(m - 1)] = s.machine.disk().random(1).read(m + 2);
        });
    return out;
}

}  // namespace

int value_count(const State& s) {
    return static_cast<int>(s.values.TestValue.size());
}

void ReadStudyValues(State& s) {
    pc::Disk& disk = s.machine.disk();
    tvx::Bytes record2;
    s.trap.step(Step::read_study_header, [&] {
        disk.close(1);
        record2 = disk.open_random(1, s.study_file, tvx::study_record_length).read(2);
    });
    // A damaged count never reaches past the six pages of the layout.
    const int count =
        std::clamp(tvx::decode_weibull_study_header(record2).N, 0, tvx::study_capacity);
    s.values = tvx::decode_study(record2, read_pages(s, tvx::page_count(count)), layout);
    disk.close(1);
}

// The value pages first, then the count in record 2: a write that stops half-way leaves the
// old count, which names only values that were already there.
void WriteStudyValues(State& s) {
    pc::Disk& disk = s.machine.disk();
    s.trap.step(Step::open_study, [&] {
        disk.close(1);
        disk.open_random(1, s.study_file, tvx::study_record_length);
    });
    // Slots behind the count keep what the pages hold on disk now.
    tvx::StudyValues out = s.values;
    out.pages = read_pages(s, tvx::page_count(value_count(s)));
    tvx::StudyRecords records = tvx::encode_study(out, layout);
    for (std::size_t m = 0; m < records.pages.size(); ++m)
        s.trap.step(Step::write_study_page,
                    [&] { disk.random(1).write(static_cast<long>(m) + 3, records.pages[m]); });
    s.trap.step(Step::write_study_header, [&] { disk.random(1).write(2, records.record2); });
    disk.close(1);
}

void UpdateStudySize(State& s) {
    pc::Disk& disk = s.machine.disk();
    s.trap.step(Step::write_study_size, [&] {
        disk.close(3);
        pc::RecordFile& library =
            disk.open_random(3, tvx::library_file_name(s.DataPath), tvx::library_record_length);
        tvx::Bytes record = library.read(s.part + 1);
        if (tvx::set_study_size(record, layout, s.study, value_count(s)))
            library.write(s.part + 1, record);
    });
    disk.close(3);
}

}  // namespace lifexchg
