// The quality database: volume label, library, characteristic, study and sample-flag files
// (fixed-length records, little-endian fields), the paths that name them, and the set-up file
// "SP.DAT". Records are decoded field by field from their bytes and the bytes are kept in `raw`,
// so fields that no program interprets are written back unchanged.
//
// Counts read from a record are kept as stored; the *_used() accessors clamp them to what the
// records and the programs' tables can hold (NCHAR 1 to 10, sample size 1 to 6), and every
// length and loop over blocks uses those.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tvx/bytes.h"
#include "tvx/record_layout.h"

namespace pc {
class Disk;
class RecordFile;
class TextInput;
}  // namespace pc

namespace tvx {

// The single-precision 5E-10 (bit pattern 0x3009705F) that marks a value not set.
inline constexpr float NotSetMarker = 5E-10f;
bool is_not_set(float value);

inline constexpr int max_characteristics = 10;
inline constexpr int max_sample_size = 6;

// ---- paths -------------------------------------------------------------------------------

// Builds every database path by plain concatenation; numbers without blanks or leading zeros.
struct QualityPaths {
    std::string DataPath;              // "" or ending with "\"
    std::string DatabaseKind = "CTL";  // "CTL" or "MVG"
    char Volume = 'A';                 // 'A' to 'J'

    std::string kind_directory() const;     // CTLDATA
    std::string database_folder() const;    // CTLDATA\ : the folder of its lock and journal
    std::string volume_directory() const;   // CTLDATA\A
    std::string volume_label_file() const;  // CTLDATA\Vol-LBL
    std::string library_file() const;       // CTLDATA\CTL-LIB.A
    std::string characteristic_file(int item) const;          // CTLDATA\A\CTL-7
    std::string study_file(int item, int study) const;        // CTLDATA\A\CTL-7.3
    std::string sample_flag_file(int item, int study) const;  // CTLDATA\A\CTLX-7.3
};

// ---- records -----------------------------------------------------------------------------

inline constexpr int volume_label_length = 20;

struct LibraryRecord {
    static constexpr int length = 100;
    std::string Status;  // "DLT" = deleted slot
    std::string ProductText;
    std::string IdentificationText;
    std::string StudyLabel1;
    std::string StudyLabel2;
    std::string StudyLabel3;
    int CharCount = 0;   // as stored
    int SampleSize = 0;  // as stored
    int StudyCount = 0;  // as stored
    std::string LibraryFlag1;
    std::string LibraryFlag2;
    int LibraryNumber = 0;
    Bytes raw;  // the record as read (67 onward carried unchanged)

    bool deleted() const;
    int char_count_used() const;   // CharCount clamped to 1..10
    int sample_size_used() const;  // SampleSize clamped to 1..6
    int study_count_used() const;  // StudyCount, 0 when negative
};
inline constexpr std::array library_layout = {
    field<&LibraryRecord::Status>("Status", 0, 3),
    field<&LibraryRecord::ProductText>("ProductText", 3, 16),
    field<&LibraryRecord::IdentificationText>("IdentificationText", 19, 8),
    field<&LibraryRecord::StudyLabel1>("StudyLabel1", 27, 10),
    field<&LibraryRecord::StudyLabel2>("StudyLabel2", 37, 10),
    field<&LibraryRecord::StudyLabel3>("StudyLabel3", 47, 10),
    field<&LibraryRecord::CharCount>("CharCount", 57),
    field<&LibraryRecord::SampleSize>("SampleSize", 59),
    field<&LibraryRecord::StudyCount>("StudyCount", 61),
    field<&LibraryRecord::LibraryFlag1>("LibraryFlag1", 63, 1),
    field<&LibraryRecord::LibraryFlag2>("LibraryFlag2", 64, 1),
    field<&LibraryRecord::LibraryNumber>("LibraryNumber", 65),
};
LibraryRecord decode_library_record(std::span<const std::uint8_t> record);
Bytes encode_library_record(const LibraryRecord& rec);

struct CharacteristicRecord {
    static constexpr int length = 100;
    std::string CharName;
    std::string CharDescription;
    float Nominal = NotSetMarker;
    float PlusTolerance = NotSetMarker;
    float MinusTolerance = NotSetMarker;
    int DigitsLeft = 0;
    int DecimalPlaces = 0;
    std::array<float, 7> StoredValues{};  // [2..4] are the stored limits
    std::string GaugeFlag1;               // read, not interpreted
    std::string GaugeFlag2;               // read, not interpreted
    std::string GaugeText;                // read, not interpreted
    Bytes raw;

    std::string short_name() const { return CharName.substr(0, 4); }
};
inline constexpr std::array characteristic_layout = {
    field<&CharacteristicRecord::CharName>("CharName", 0, 15),
    field<&CharacteristicRecord::CharDescription>("CharDescription", 15, 10),
    field<&CharacteristicRecord::Nominal>("Nominal", 25),
    field<&CharacteristicRecord::PlusTolerance>("PlusTolerance", 29),
    field<&CharacteristicRecord::MinusTolerance>("MinusTolerance", 33),
    field<&CharacteristicRecord::DigitsLeft>("DigitsLeft", 37),
    field<&CharacteristicRecord::DecimalPlaces>("DecimalPlaces", 39),
    field<&CharacteristicRecord::StoredValues>("StoredValues", 41),
    field<&CharacteristicRecord::GaugeFlag1>("GaugeFlag1", 73, 1),
    field<&CharacteristicRecord::GaugeFlag2>("GaugeFlag2", 74, 1),
    field<&CharacteristicRecord::GaugeText>("GaugeText", 75, 20),
};
CharacteristicRecord decode_characteristic_record(std::span<const std::uint8_t> record);
Bytes encode_characteristic_record(const CharacteristicRecord& rec);

// Study records are 25 * NCHAR + 50 bytes (NCHAR clamped to 1..10).
int quality_study_record_length(int char_count);

struct StudyHeaderRecord {
    std::string StudyAttribute1;
    std::string StudyAttribute2;
    std::string StudyAttribute3;
    Bytes raw;
};
inline constexpr std::array study_header_layout = {
    field<&StudyHeaderRecord::StudyAttribute1>("StudyAttribute1", 0, 10),
    field<&StudyHeaderRecord::StudyAttribute2>("StudyAttribute2", 10, 10),
    field<&StudyHeaderRecord::StudyAttribute3>("StudyAttribute3", 20, 10),
};
StudyHeaderRecord decode_study_header(std::span<const std::uint8_t> record);
Bytes encode_study_header(const StudyHeaderRecord& rec, int char_count);

struct CharacteristicBlock {
    char Flag = 'S';  // 'T' holds measurements; anything else is treated as 'S'
    std::array<float, max_sample_size> Measurement{};  // the first n are meaningful
    bool has_data() const { return Flag == 'T'; }
};
inline constexpr std::array sample_block_layout = {
    field<&CharacteristicBlock::Flag>("Flag", 0),
    field<&CharacteristicBlock::Measurement>("x", 1),
};
// The blocks of a sample record, 25 bytes each, from byte 50 on.
inline constexpr std::size_t sample_block_start = 50, sample_block_size = 25;
// Where the block of characteristic c (from 1) starts: 25 * (c + 1).
constexpr std::size_t sample_block_offset(int c) {
    return sample_block_start + sample_block_size * static_cast<std::size_t>(c - 1);
}

struct SampleRecord {
    std::string Date;  // mm-dd-yyyy; "DLT" in sample 1 marks the study deleted
    std::string Time;  // hh:mm
    std::string Remark;
    std::vector<CharacteristicBlock> blocks;  // one per characteristic (NCHAR used)
    Bytes raw;

    bool marks_deleted() const { return Date.compare(0, 3, "DLT") == 0; }
};
inline constexpr std::array sample_layout = {
    field<&SampleRecord::Date>("Date", 0, 10),
    field<&SampleRecord::Time>("Time", 10, 5),
    field<&SampleRecord::Remark>("Remark", 15, 20),
};
// Decodes NCHAR blocks (clamped 1..10) of `sample_size` measurements (clamped 1..6). Bytes past
// a short record read as zero.
SampleRecord decode_sample(std::span<const std::uint8_t> record, int char_count, int sample_size);
// Writes the record at its full length for `char_count`; measurements past `sample_size` and
// blocks past `blocks.size()` keep what `raw` held.
Bytes encode_sample(const SampleRecord& rec, int char_count, int sample_size);

struct SampleFlagRecord {
    static constexpr int length = 45;
    std::string Flag;  // "N" as written by the gauge import
    std::string Text;
    Bytes raw;  // 41..44 are never written: they keep what the record held
};
inline constexpr std::array sample_flag_layout = {
    field<&SampleFlagRecord::Flag>("Flag", 0, 1),
    field<&SampleFlagRecord::Text>("Text", 1, 40),
};
SampleFlagRecord decode_sample_flag(std::span<const std::uint8_t> record);
Bytes encode_sample_flag(const SampleFlagRecord& rec);

// ---- file operations over the platform's record files ------------------------------------

// The volume label of paths.Volume: opens the label file as `file_number`, writes ten blank
// records first when the file is empty, reads record (Volume - 64), closes. A volume letter
// outside A..J reads as a blank label.
std::string read_volume_label(pc::Disk& disk, int file_number, const QualityPaths& paths);

long product_count(pc::RecordFile& library);  // records of the library file
long sample_count(pc::RecordFile& study);     // records less one, never below 0

LibraryRecord read_library_record(pc::RecordFile& library, long item);
CharacteristicRecord read_characteristic(pc::RecordFile& file, long characteristic);
StudyHeaderRecord read_study_header(pc::RecordFile& study);
SampleRecord read_sample(pc::RecordFile& study, long sample, int char_count, int sample_size);
// A study is deleted when its record 2 (sample 1) begins with "DLT".
bool study_deleted(pc::RecordFile& study);
// Writes the sample behind the last one (record count + 1). A write that fails leaves the file
// at the length it had, so it holds whole records only.
void append_sample(pc::RecordFile& study, const SampleRecord& rec, int char_count, int sample_size);

// ---- "SP.DAT" ----------------------------------------------------------------------------

struct SetupFile {
    std::string DataPath;
    std::string DisplayType;
    std::string ColourScheme;
    std::string Unused;  // the fourth item: read, not used
};
// Four items from an open text input (platform failure 62 when fewer are there).
SetupFile read_setup_items(pc::TextInput& input);
// Opens "SP.DAT" as `file_number` (53 when missing), reads the four items, closes it.
SetupFile read_sp_dat(pc::Disk& disk, int file_number = 1);

}  // namespace tvx
