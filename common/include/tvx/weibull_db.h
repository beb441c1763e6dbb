// The Weibull database: "LIBRARY.W" (150-byte records) and the study files W-p-s (240-byte
// records), in the current layout ("T") and the older one. Records are decoded field by field
// from their bytes; the bytes are kept, so fields no program interprets survive a rewrite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tvx/bytes.h"

namespace tvx {

inline constexpr int library_record_length = 150;
inline constexpr int study_record_length = 240;
inline constexpr int study_capacity = 240;  // current layout: six pages of 40

enum class Layout { current, older };

struct LibraryHeader {
    int PartCount = 0;
    char FormatLetter = 0;
    Layout layout() const { return FormatLetter == 'T' ? Layout::current : Layout::older; }
};
LibraryHeader decode_library_header(const Bytes& record1);

struct StudyEntry {
    std::string StudyDate;  // 10
    int StudySize = 0;
};

struct PartRecord {
    std::string PartNumber;  // 16, as stored
    std::string CharTested;  // 10, as stored
    int PartStudyCount = 0;  // as stored (may exceed the record's capacity)
    std::vector<StudyEntry> studies;  // at most what the record holds (9 or 10)
    Bytes raw;
};
PartRecord decode_part(const Bytes& record, Layout layout);
// Writes the study's size into its entry (current layout: integer + blank).
void set_study_size(Bytes& record, Layout layout, int study, int size);
Bytes encode_part(const PartRecord& part, Layout layout);

// A study's values as stored, with record 2's header bytes kept.
struct StudyValues {
    std::vector<float> TestValue;   // N values
    std::string ValueState;         // N state characters
    Bytes record2;                  // the header record as read (or blank-initialised)
    std::vector<Bytes> pages;       // current layout value pages as read
};

std::string study_file_name(const std::string& data_path, int part, int study);

}  // namespace tvx
