// The database record decoders on arbitrary bytes and counts: nothing is read outside the
// record, and what is decoded is written back unchanged.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "tvx/bytes.h"
#include "tvx/quality_db.h"
#include "tvx/weibull_db.h"

namespace {

// Every property in this harness ends here: a false one aborts the process, which the fuzzer
// records as a crash for that input. Unlike assert, it still works when NDEBUG is defined.
void check(bool ok) {
    if (!ok) std::abort();
}

// Compares bytes because == would reject a NaN that came back intact and would accept -0.0 in
// place of 0.0.
bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field of a layout written back from what was read of it gives the bytes read.
template <class Record, std::size_t N>
void reads_back(const std::array<tvx::Field<Record>, N>& layout, const tvx::Bytes& record) {
    Record r{};
    tvx::decode_fields(layout, record, r);
    // Starting from a copy keeps the bytes that no field of the layout covers equal, so a mismatch
    // can only come from what encode_fields wrote.
    tvx::Bytes written = record;
    tvx::encode_fields(layout, written, r);
    check(std::equal(record.begin(), record.end(), written.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // The first four bytes are the counts; the rest is one record of any length.
    const int char_count = static_cast<std::int8_t>(data[0]);
    const int sample_size = static_cast<std::int8_t>(data[1]);
    const auto layout = data[2] & 1 ? tvx::Layout::current : tvx::Layout::older;
    // 0 to 7 pages; a data[3] of 10 gives 2.
    const int page_total = data[3] % 8;
    // Empty when size is exactly 4, so the decoders also meet a record with no bytes.
    const tvx::Bytes record(data + 4, data + size);

    tvx::SampleRecord sample = tvx::decode_sample(record, char_count, sample_size);
    tvx::SampleRecord again = tvx::decode_sample(
        tvx::encode_sample(sample, char_count, sample_size), char_count, sample_size);
    check(again.blocks.size() == sample.blocks.size());
    // Indexing again.blocks by c relies on the size check just above.
    for (std::size_t c = 0; c < sample.blocks.size(); ++c)
        for (std::size_t j = 0; j < tvx::max_sample_size; ++j)
            check(same_bits(again.blocks[c].Measurement[j], sample.blocks[c].Measurement[j]));

    tvx::LibraryRecord library = tvx::decode_library_record(record);
    check(tvx::decode_library_record(tvx::encode_library_record(library)).CharCount ==
          library.CharCount);
    // These two results are dropped: the calls only have to return normally on any record.
    tvx::decode_characteristic_record(record);
    tvx::decode_sample_flag(record);
    reads_back(tvx::library_layout, record);
    reads_back(tvx::characteristic_layout, record);
    reads_back(tvx::study_header_layout, record);
    reads_back(tvx::sample_layout, record);
    reads_back(tvx::sample_block_layout, record);
    reads_back(tvx::sample_flag_layout, record);
    reads_back(tvx::library_header_layout, record);
    reads_back(tvx::part_layout, record);
    reads_back(tvx::study_entry_layout, record);
    reads_back(tvx::weibull_study_header_layout, record);

    tvx::PartRecord part = tvx::decode_part(record, layout);
    check(part.studies.size() <= static_cast<std::size_t>(tvx::part_study_capacity(layout)));
    tvx::PartRecord part_again = tvx::decode_part(tvx::encode_part(part, layout), layout);
    check(part_again.studies.size() == part.studies.size());

    // Each page is a copy of the same record, and with page_total 0 the study is decoded from the
    // record alone.
    std::vector<tvx::Bytes> pages(static_cast<std::size_t>(page_total), record);
    tvx::StudyValues study = tvx::decode_study(record, pages, layout);
    check(study.TestValue.size() == study.ValueState.size());
    check(study.TestValue.size() <= static_cast<std::size_t>(tvx::study_capacity_of(layout)));
    tvx::StudyRecords written = tvx::encode_study(study, layout);
    tvx::StudyValues study_again = tvx::decode_study(written.record2, written.pages, layout);
    // TestValue is compared by count only, ValueState element by element.
    check(study_again.TestValue.size() == study.TestValue.size());
    check(study_again.ValueState == study.ValueState);
    return 0;
}
