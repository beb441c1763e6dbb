// Reading and writing a study's test values (current layout) and its size in the library, over
// the shared study file codecs. Every record read is its own trapped step, so F10 after a device
// failure repeats just that record; an import's writes to the study and the library are one
// step through the journal, so they land together or not at all, and F10 repeats them all.
#include <algorithm>
#include <optional>

#include "lifexchg.h"
#include "pc/machine.h"
#include "tvx/journal.h"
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
    // No change lands half-way under the reads (an import holds the change lock already).
    pc::FolderLock reading;
    s.trap.step(Step::lock_database,
                [&] { reading = disk.lock_folder(s.DataPath, pc::LockKind::shared); });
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

// The records of the study for the values in memory: the value pages, then record 2. Slots
// behind the count keep what the pages hold on disk now.
std::vector<tvx::RecordWrite> WriteStudyValues(State& s) {
    pc::Disk& disk = s.machine.disk();
    s.trap.step(Step::open_study, [&] {
        disk.close(1);
        disk.open_random(1, s.study_file, tvx::study_record_length);
    });
    tvx::StudyValues out = s.values;
    out.pages = read_pages(s, tvx::page_count(value_count(s)));
    disk.close(1);
    tvx::StudyRecords records = tvx::encode_study(out, layout);
    const std::string name = tvx::study_file_name("", s.part, s.study);
    std::vector<tvx::RecordWrite> writes;
    for (std::size_t m = 0; m < records.pages.size(); ++m)
        writes.push_back(
            {name, tvx::study_record_length, static_cast<long>(m) + 3, records.pages[m]});
    writes.push_back({name, tvx::study_record_length, 2, records.record2});
    return writes;
}

// The library record of the part with the study's new size.
std::optional<tvx::RecordWrite> UpdateStudySize(State& s) {
    pc::Disk& disk = s.machine.disk();
    tvx::Bytes record;
    s.trap.step(Step::read_study_size, [&] {
        disk.close(3);
        record = disk.open_random(3, tvx::library_file_name(s.DataPath), tvx::library_record_length)
                     .read(s.part + 1);
    });
    disk.close(3);
    if (!tvx::set_study_size(record, layout, s.study, value_count(s))) return std::nullopt;
    return tvx::RecordWrite{tvx::library_file_name(""), tvx::library_record_length, s.part + 1,
                            record};
}

pc::FolderLock LockDatabase(State& s) {
    pc::FolderLock lock;
    s.trap.step(Step::lock_database,
                [&] { lock = s.machine.disk().lock_folder(s.DataPath, pc::LockKind::change); });
    return lock;
}

void StoreImport(State& s) {
    std::vector<tvx::RecordWrite> writes = WriteStudyValues(s);
    if (std::optional<tvx::RecordWrite> library = UpdateStudySize(s)) writes.push_back(*library);
    s.trap.step(Step::store_import,
                [&] { tvx::write_together(s.machine.disk(), s.DataPath, writes); });
}

}  // namespace lifexchg
