// What the tool adds to common's record codecs: host-form paths of the quality database, and
// whole Weibull study files as lists of records.
#pragma once

#include <string>
#include <vector>

#include "tvx/bytes.h"
#include "tvx/quality_db.h"
#include "tvx/weibull_db.h"

namespace tvxdb {

using tvx::Bytes;
using tvx::CharacteristicBlock;
using tvx::CharacteristicRecord;
using tvx::is_not_set;
using tvx::LibraryRecord;
using tvx::max_characteristics;
using tvx::max_sample_size;
using tvx::SampleFlagRecord;
using tvx::SampleRecord;
using tvx::StudyHeaderRecord;

inline int study_record_length(int char_count) {
    return tvx::quality_study_record_length(char_count);
}

inline constexpr float not_set_marker = tvx::NotSetMarker;
inline constexpr int label_record_length = tvx::volume_label_length;
inline constexpr int quality_library_record_length = LibraryRecord::length;
inline constexpr int characteristic_record_length = CharacteristicRecord::length;
inline constexpr int sample_flag_record_length = SampleFlagRecord::length;
inline constexpr int current_layout_capacity = tvx::study_capacity;

// Paths relative to the data path, in host form ("CTLDATA/A/CTL-7.3").
std::string label_file_path(const std::string& kind);
std::string library_file_path(const std::string& kind, char volume);
std::string characteristic_file_path(const std::string& kind, char volume, int item);
std::string study_file_path(const std::string& kind, char volume, int item, int study);
std::string sample_flag_file_path(const std::string& kind, char volume, int item, int study);

// A Weibull study file: record 1 (carried as it is), record 2 and the value pages.
std::vector<Bytes> weibull_study_records(const Bytes& record1, const tvx::StudyValues& values,
                                         tvx::Layout layout);
tvx::StudyValues read_weibull_study(const std::vector<Bytes>& records, tvx::Layout layout);
// Record 2 of a new study file: the two texts, zero singles, blanks elsewhere.
Bytes new_weibull_header(const std::string& text1, const std::string& text2);

}  // namespace tvxdb
