// The Weibull database: "LIBRARY.W" (150-byte records) and the study files W-p-s (240-byte
// records), in the current layout ("T") and the older one. Records are decoded field by field
// from their bytes; the bytes are kept, so fields no program interprets survive a rewrite.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tvx/bytes.h"
#include "tvx/record_layout.h"

namespace pc {
class RecordFile;
}

namespace tvx {

inline constexpr int library_record_length = 150;
inline constexpr int study_record_length = 240;
inline constexpr int study_capacity = 240;       // current layout: six pages of 40
inline constexpr int older_study_capacity = 40;  // older layout: all values in record 2
inline constexpr int values_per_page = 40;

enum class Layout { current, older };

struct LibraryHeader {
    int PartCount = 0;
    char FormatLetter = 0;
    Layout layout() const { return FormatLetter == 'T' ? Layout::current : Layout::older; }
};
// Record 1 of LIBRARY.W.
inline constexpr std::array library_header_layout = {
    field<&LibraryHeader::PartCount>("PartCount", 0),
    field<&LibraryHeader::FormatLetter>("FormatLetter", 2),
};
LibraryHeader decode_library_header(const Bytes& record1);
// Record 1 with PartCount and FormatLetter written over `raw` (blank-filled when empty).
Bytes encode_library_header(const LibraryHeader& header, const Bytes& raw = {});

// Parts that can be read from a library of `record_count` records: PartCount clamped to
// 0..record_count - 1 (record 1 is the header).
int usable_part_count(const LibraryHeader& header, long record_count);

// Study entries a part record holds: 9 in the current layout, 10 in the older one.
int part_study_capacity(Layout layout);
// Studies of a part that can be read: PartStudyCount clamped to 0..capacity.
int usable_study_count(int part_study_count, Layout layout);
int study_capacity_of(Layout layout);  // 240 or 40

struct StudyEntry {
    std::string StudyDate;
    int StudySize = 0;
};
// A study's entry in its part record; in the current layout a blank follows the size.
inline constexpr std::array study_entry_layout = {
    field<&StudyEntry::StudyDate>("StudyDate", 0, 10),
    field<&StudyEntry::StudySize>("StudySize", 10),
};
// Where the entry of study `study` (from 1) starts: from byte 28 on, 13 bytes each in the
// current layout, 12 in the older one.
std::size_t study_entry_offset(Layout layout, int study);

struct PartRecord {
    std::string PartNumber;           // as stored
    std::string CharTested;           // as stored
    int PartStudyCount = 0;           // as stored (may exceed the record's capacity)
    std::vector<StudyEntry> studies;  // at most what the record holds (9 or 10)
    Bytes raw;
};
inline constexpr std::array part_layout = {
    field<&PartRecord::PartNumber>("PartNumber", 0, 16),
    field<&PartRecord::CharTested>("CharTested", 16, 10),
    field<&PartRecord::PartStudyCount>("PartStudyCount", 26),
};
PartRecord decode_part(const Bytes& record, Layout layout);
// Record 1 and the record of part `position` (position + 1) of an open 150-byte record file.
LibraryHeader read_library_header(pc::RecordFile& library);
PartRecord read_part(pc::RecordFile& library, int position, Layout layout);
// Writes the study's size into its entry (current layout: integer + blank). Returns false and
// leaves the record alone when `study` is outside 1..capacity.
bool set_study_size(Bytes& record, Layout layout, int study, int size);
// The part record: `raw` (padded to 150 bytes) with the part's fields and its study entries
// written over it (at most the record's capacity).
Bytes encode_part(const PartRecord& part, Layout layout);

// Record 2 of a study file, the study header: five fields no program of the suite interprets
// (kept as they are), then the value count N.
struct WeibullStudyHeader {
    std::string Text1;
    std::string Text2;
    float Single1 = 0;
    float Single2 = 0;
    std::string Text3;
    int N = 0;  // as stored: may be negative or beyond the layout's capacity
};
inline constexpr std::array weibull_study_header_layout = {
    field<&WeibullStudyHeader::Text1>("Text1", 0, 10),
    field<&WeibullStudyHeader::Text2>("Text2", 10, 10),
    field<&WeibullStudyHeader::Single1>("Single1", 20),
    field<&WeibullStudyHeader::Single2>("Single2", 24),
    field<&WeibullStudyHeader::Text3>("Text3", 28, 10),
    field<&WeibullStudyHeader::N>("N", 38),
};
WeibullStudyHeader decode_weibull_study_header(const Bytes& record2);
// Record 2 with the header fields written over `raw` (blank-filled when empty); in the current
// layout the byte behind N is a blank.
Bytes encode_weibull_study_header(const WeibullStudyHeader& header, Layout layout,
                                  const Bytes& raw = {});

// Where value i (from 1) of a study is kept: its record (record 2 in the older layout, page
// record 3 + (i - 1) / 40 in the current one) and the offsets of its TestValue and ValueState.
struct ValueSlot {
    long record;
    std::size_t value_offset;
    std::size_t state_offset;
};
ValueSlot value_slot(Layout layout, int i);
// Values the first pages of a current-layout file of `record_count` records can hold.
long values_held(long record_count);

// A study's values as stored, with record 2's header bytes kept.
struct StudyValues {
    std::vector<float> TestValue;  // N values
    std::string ValueState;        // N state characters
    Bytes record2;                 // the header record as read (or blank-initialised)
    std::vector<Bytes> pages;      // current layout value pages as read
};

// Decodes a study from its record 2 and (current layout) its value pages; N is capped at the
// layout's capacity and at the pages given, a negative N reads as 0.
StudyValues decode_study(const Bytes& record2, const std::vector<Bytes>& pages, Layout layout);
// Record 2 and the pages to write for `values` (N = TestValue.size(), capped at capacity; a
// missing state is written as a blank). Bytes no field covers keep what record2/pages held.
struct StudyRecords {
    Bytes record2;
    std::vector<Bytes> pages;  // record 3 onward (empty in the older layout)
};
StudyRecords encode_study(const StudyValues& values, Layout layout);
// Number of value pages for N values (current layout): ceiling(N / 40).
int page_count(int n);

// Over an open 240-byte record file: reads record 2 and ceiling(N / 40) pages; writes record 2
// and the pages.
StudyValues read_study(pc::RecordFile& file, Layout layout);
void write_study(pc::RecordFile& file, const StudyValues& values, Layout layout);

std::string library_file_name(const std::string& data_path);  // DataPath + "LIBRARY.W"
std::string study_file_name(const std::string& data_path, int part, int study);

}  // namespace tvx
