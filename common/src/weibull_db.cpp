// The Weibull library and study files in both layouts.
//
// Current layout ("T"): part entries of 13 bytes (size integer + blank), nine to a record; a
// study's N at 38-39 of record 2 with a blank at 40, and its values on pages of 40 from
// record 3. Older layout: entries of 12 bytes, ten to a record; N at 38 and everything else in
// record 2 (states 1-10 at 40, values at 50, states 11-40 at 210).
#include "tvx/weibull_db.h"

#include <algorithm>

#include "pc/disk.h"

namespace tvx {
namespace {

// The blank that follows a number in the current layout: behind a study's size in its entry
// and behind N in record 2.
void blank_behind(Bytes& record, Layout layout, std::size_t number_at) {
    // The number takes two bytes, so the blank goes to number_at + 2, and the record must reach
    // that far. The older layout is left alone, since its next field starts there.
    if (layout == Layout::current) record[number_at + 2] = ' ';
}

constexpr std::size_t value_count_at = field_named(weibull_study_header_layout, "N").offset;
constexpr std::size_t study_size_at = field_named(study_entry_layout, "StudySize").offset;

int stored_count(const Bytes& record2, Layout layout) {
    // N comes from the file and may be negative or too large; the limit keeps the slots worked out
    // from it within the layout.
    return std::clamp(decode_weibull_study_header(record2).N, 0, study_capacity_of(layout));
}

// N into record 2; in the current layout the byte behind it is a blank.
void put_value_count(Bytes& record2, Layout layout, int n) {
    put_count(record2, value_count_at, n);
    blank_behind(record2, layout, value_count_at);
}

// The record of slot `slot` among `pages` (record 3 is the first page); nothing past the end.
const Bytes* page_of(const std::vector<Bytes>& pages, const ValueSlot& slot) {
    // Record 3 becomes index 0. Record 2 would become -1, which turns into a huge unsigned index
    // and so gives nullptr as well.
    const auto index = static_cast<std::size_t>(slot.record - 3);
    return index < pages.size() ? &pages[index] : nullptr;
}

}  // namespace

LibraryHeader decode_library_header(const Bytes& record1) {
    LibraryHeader h;
    decode_fields(library_header_layout, record1, h);
    return h;
}

Bytes encode_library_header(const LibraryHeader& header, const Bytes& raw) {
    Bytes rec = sized_record(raw, library_record_length);
    encode_fields(library_header_layout, rec, header);
    return rec;
}

int usable_part_count(const LibraryHeader& header, long record_count) {
    // Record 1 is the header, so a file of 21 records has room for 20 parts, even if PartCount
    // says 50. An empty file gives 0.
    const long parts = std::clamp<long>(header.PartCount, 0, std::max(record_count - 1, 0L));
    return static_cast<int>(parts);
}

LibraryHeader read_library_header(pc::RecordFile& library) {
    return decode_library_header(library.read(1));
}

PartRecord read_part(pc::RecordFile& library, int position, Layout layout) {
    // Positions count from 1 and the header is record 1, so position 1 is read from record 2.
    return decode_part(library.read(static_cast<long>(position) + 1), layout);
}

int part_study_capacity(Layout layout) {
    return layout == Layout::current ? 9 : 10;
}
int usable_study_count(int part_study_count, Layout layout) {
    return std::clamp(part_study_count, 0, part_study_capacity(layout));
}
int study_capacity_of(Layout layout) {
    return layout == Layout::current ? study_capacity : older_study_capacity;
}

// Studies count from 1; a study of 0 or less has no entry. Study 3 starts at 28 + 2 * 13 = 54 in
// the current layout and at 28 + 2 * 12 = 52 in the older one.
std::size_t study_entry_offset(Layout layout, int study) {
    const std::size_t size = layout == Layout::current ? 13 : 12;
    return 28 + size * static_cast<std::size_t>(study - 1);
}

PartRecord decode_part(const Bytes& record, Layout layout) {
    PartRecord p;
    decode_fields(part_layout, record, p);
    // The limit applies to the entries that are read; PartStudyCount itself keeps the stored
    // number, so loops over the studies should go by studies.size().
    const int count = usable_study_count(p.PartStudyCount, layout);
    for (int s = 1; s <= count; ++s) {
        StudyEntry e;
        decode_fields(study_entry_layout, record, e, study_entry_offset(layout, s));
        p.studies.push_back(e);
    }
    p.raw = record;
    return p;
}

// Changes one study's size directly in the record and leaves its other entries alone. A study
// number outside the layout's capacity returns false before anything is touched.
bool set_study_size(Bytes& record, Layout layout, int study, int size) {
    if (study < 1 || study > part_study_capacity(layout)) return false;
    // A short record is filled up with blanks, so the writes below stay inside it; a longer one is
    // not cut.
    if (record.size() < library_record_length) record.resize(library_record_length, ' ');
    const std::size_t at = study_entry_offset(layout, study) + study_size_at;
    put_count(record, at, size);
    blank_behind(record, layout, at);
    return true;
}

// Writes the fields over the raw record. PartStudyCount is not worked out from the studies, so the
// caller has to keep the two in step. Studies beyond the capacity are left out, and entries behind
// the last study keep their raw bytes.
Bytes encode_part(const PartRecord& part, Layout layout) {
    Bytes rec = sized_record(part.raw, library_record_length);
    encode_fields(part_layout, rec, part);
    const int count =
        std::min<int>(static_cast<int>(part.studies.size()), part_study_capacity(layout));
    for (int s = 1; s <= count; ++s) {
        const std::size_t at = study_entry_offset(layout, s);
        encode_fields(study_entry_layout, rec, part.studies[static_cast<std::size_t>(s - 1)], at);
        blank_behind(rec, layout, at + study_size_at);
    }
    return rec;
}

WeibullStudyHeader decode_weibull_study_header(const Bytes& record2) {
    WeibullStudyHeader h;
    decode_fields(weibull_study_header_layout, record2, h);
    return h;
}

Bytes encode_weibull_study_header(const WeibullStudyHeader& header, Layout layout,
                                  const Bytes& raw) {
    Bytes rec = sized_record(raw, study_record_length);
    encode_fields(weibull_study_header_layout, rec, header);
    blank_behind(rec, layout, value_count_at);
    return rec;
}

// Gives the record, value offset and state offset of value i, counted from 1. Encoding and
// decoding both go through here, so they agree on the places.
ValueSlot value_slot(Layout layout, int i) {
    const auto k = static_cast<std::size_t>(i - 1);
    if (layout == Layout::older) {
        // The states are in two parts because the values lie between them: value 11 is at 90 with
        // its state at 210, and value 40 ends at 209, just before the second part.
        const std::size_t state = i <= 10 ? 40 + k : 210 + (k - 10);
        return {2, 50 + 4 * k, state};
    }
    // Each page holds 40 values of four bytes, then their 40 states from 160. For value 45, k is
    // 44: record 3 + 1 = 4, slot 4, value at 16 and state at 164.
    const std::size_t slot = k % values_per_page;
    return {3 + static_cast<long>(k / values_per_page), 4 * slot, 160 + slot};
}

long values_held(long record_count) {
    // Records 1 and 2 hold no values in the current layout, so 5 records make 3 pages or 120
    // values.
    return std::max(0L, record_count - 2) * values_per_page;
}

int page_count(int n) {
    // Rounds up to whole pages: 40 values need (40 + 39) / 40 = 1 page, 41 need 80 / 40 = 2.
    return n <= 0 ? 0 : (n + values_per_page - 1) / values_per_page;
}

StudyValues decode_study(const Bytes& record2, const std::vector<Bytes>& pages, Layout layout) {
    StudyValues v;
    v.record2 = record2;
    int n = stored_count(record2, layout);
    if (layout == Layout::current) {
        // The two records before the pages are added back because values_held takes them off. With
        // N = 100 but two pages, n becomes 80; page_of then finds a page for each value, and its
        // result can be used below without a test.
        n = static_cast<int>(std::min<long>(n, values_held(static_cast<long>(pages.size()) + 2)));
        v.pages = pages;
    }
    for (int i = 1; i <= n; ++i) {
        const ValueSlot slot = value_slot(layout, i);
        const Bytes& rec = slot.record == 2 ? record2 : *page_of(pages, slot);
        v.TestValue.push_back(get_f32(rec, slot.value_offset));
        v.ValueState += get_text(rec, slot.state_offset, 1);
    }
    return v;
}

// The number of values decides N and the number of pages; the N in values.record2 is overwritten.
// Values beyond the layout's capacity are dropped.
StudyRecords encode_study(const StudyValues& values, Layout layout) {
    StudyRecords out;
    const int n =
        std::min<int>(static_cast<int>(values.TestValue.size()), study_capacity_of(layout));
    out.record2 = sized_record(values.record2, study_record_length);
    put_value_count(out.record2, layout, n);
    for (int m = 0; m < (layout == Layout::current ? page_count(n) : 0); ++m) {
        const auto index = static_cast<std::size_t>(m);
        // A page that was read before is the base for the new one, so bytes outside the slots in
        // use are carried over; further pages start from an empty record.
        out.pages.push_back(sized_record(
            index < values.pages.size() ? values.pages[index] : Bytes{}, study_record_length));
    }
    for (int i = 1; i <= n; ++i) {
        const ValueSlot slot = value_slot(layout, i);
        Bytes& rec =
            slot.record == 2 ? out.record2 : out.pages[static_cast<std::size_t>(slot.record - 3)];
        const auto at = static_cast<std::size_t>(i - 1);
        put_f32(rec, slot.value_offset, values.TestValue[at]);
        // A value without a state character of its own gets a blank.
        put_text(rec, slot.state_offset, 1,
                 at < values.ValueState.size() ? std::string_view(values.ValueState).substr(at, 1)
                                               : std::string_view(" "));
    }
    return out;
}

StudyValues read_study(pc::RecordFile& file, Layout layout) {
    Bytes record2 = file.read(2);
    std::vector<Bytes> pages;
    if (layout == Layout::current) {
        // The pages to fetch follow from the limited N, not from the length of the file: N = 100
        // reads records 3, 4 and 5.
        int pages_needed = page_count(stored_count(record2, layout));
        for (int m = 1; m <= pages_needed; ++m) pages.push_back(file.read(m + 2));
    }
    return decode_study(record2, pages, layout);
}

// Record 1 is not touched. When the study has become shorter, its former last pages stay in the
// file, but the new N keeps read_study from reaching them.
void write_study(pc::RecordFile& file, const StudyValues& values, Layout layout) {
    StudyRecords records = encode_study(values, layout);
    file.write(2, records.record2);
    for (std::size_t m = 0; m < records.pages.size(); ++m)
        file.write(static_cast<long>(m) + 3, records.pages[m]);
}

std::string library_file_name(const std::string& data_path) {
    return data_path + "LIBRARY.W";
}

std::string study_file_name(const std::string& data_path, int part, int study) {
    // The path needs its own separator at the end. Part 12, study 3 gives W-12-3; the dash between
    // the numbers keeps it apart from part 1, study 23.
    return data_path + "W-" + std::to_string(part) + "-" + std::to_string(study);
}

}  // namespace tvx
