// The quality database records, field by field at their offsets, and the operations the
// programs perform on its files.
#include "tvx/quality_db.h"

#include <algorithm>
#include <bit>

#include "pc/disk.h"
#include "pc/error.h"
#include "pc/folder_lock.h"

namespace tvx {
namespace {

// Counts decoded from a record can hold any number, so they are limited here before they size a
// record or steer a loop.
int clamp_count(int value, int low, int high) {
    return std::clamp(value, low, high);
}

std::string decimal(int n) {
    return std::to_string(n);
}

}  // namespace

bool is_not_set(float value) {
    // The bits are compared, not the values: with == a NaN would not equal even itself, and 0 and
    // -0 would pass as the same.
    return std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(NotSetMarker);
}

// ---- paths ----

std::string QualityPaths::kind_directory() const {
    // DataPath is joined without a separator, so it has to end in its own. With DataPath C:\,
    // DatabaseKind Q and Volume A the result is C:\QDATA, and the other paths build on it.
    return DataPath + DatabaseKind + "DATA";
}
std::string QualityPaths::database_folder() const {
    return kind_directory() + "\\";
}
std::string QualityPaths::volume_directory() const {
    return kind_directory() + "\\" + Volume;
}
std::string QualityPaths::volume_label_file() const {
    return kind_directory() + "\\Vol-LBL";
}
std::string QualityPaths::library_file() const {
    return kind_directory() + "\\" + DatabaseKind + "-LIB." + Volume;
}
// With the same settings, item 12 gives C:\QDATA\A\Q-12, and its study 3 is C:\QDATA\A\Q-12.3. The
// numbers are not padded.
std::string QualityPaths::characteristic_file(int item) const {
    return volume_directory() + "\\" + DatabaseKind + "-" + decimal(item);
}
std::string QualityPaths::study_file(int item, int study) const {
    return characteristic_file(item) + "." + decimal(study);
}
// The X behind the kind keeps this name apart from the study file of the same item and study:
// QX-12.3 beside Q-12.3.
std::string QualityPaths::sample_flag_file(int item, int study) const {
    return volume_directory() + "\\" + DatabaseKind + "X-" + decimal(item) + "." + decimal(study);
}

// ---- library ----

bool LibraryRecord::deleted() const {
    return Status == "DLT";
}
int LibraryRecord::char_count_used() const {
    return clamp_count(CharCount, 1, max_characteristics);
}
int LibraryRecord::sample_size_used() const {
    return clamp_count(SampleSize, 1, max_sample_size);
}
// Unlike the two counts above, this one has no upper limit here; a negative count becomes 0.
int LibraryRecord::study_count_used() const {
    return std::max(StudyCount, 0);
}

LibraryRecord decode_library_record(std::span<const std::uint8_t> record) {
    LibraryRecord r;
    decode_fields(library_layout, record, r);
    // The record's bytes stay beside the decoded fields, because encode_library_record writes the
    // fields over them. The other record types here do the same.
    r.raw.assign(record.begin(), record.end());
    return r;
}

Bytes encode_library_record(const LibraryRecord& r) {
    Bytes rec = sized_record(r.raw, LibraryRecord::length);
    encode_fields(library_layout, rec, r);
    return rec;
}

// ---- characteristic ----

CharacteristicRecord decode_characteristic_record(std::span<const std::uint8_t> record) {
    CharacteristicRecord r;
    decode_fields(characteristic_layout, record, r);
    r.raw.assign(record.begin(), record.end());
    return r;
}

Bytes encode_characteristic_record(const CharacteristicRecord& r) {
    Bytes rec = sized_record(r.raw, CharacteristicRecord::length);
    encode_fields(characteristic_layout, rec, r);
    return rec;
}

// ---- study ----

int quality_study_record_length(int char_count) {
    // The same limits apply in decode_sample and encode_sample, so the length agrees with the
    // blocks they go through: a char_count of 0 gives the length for one block.
    const int chars = clamp_count(char_count, 1, max_characteristics);
    return static_cast<int>(sample_block_start +
                            sample_block_size * static_cast<std::size_t>(chars));
}

StudyHeaderRecord decode_study_header(std::span<const std::uint8_t> record) {
    StudyHeaderRecord r;
    decode_fields(study_header_layout, record, r);
    r.raw.assign(record.begin(), record.end());
    return r;
}

// The header is record 1 of the file that also holds the samples, so it takes their record length,
// and char_count must be the one used for them.
Bytes encode_study_header(const StudyHeaderRecord& r, int char_count) {
    Bytes rec =
        sized_record(r.raw, static_cast<std::size_t>(quality_study_record_length(char_count)));
    encode_fields(study_header_layout, rec, r);
    return rec;
}

// Both counts are limited before use, so a sample_size of -5 is taken as 1. The result holds one
// block for each characteristic up to the limited count, with characteristic c at blocks[c - 1].
SampleRecord decode_sample(std::span<const std::uint8_t> record, int char_count, int sample_size) {
    SampleRecord r;
    decode_fields(sample_layout, record, r);
    const auto n = static_cast<std::size_t>(clamp_count(sample_size, 1, max_sample_size));
    const int chars = clamp_count(char_count, 1, max_characteristics);
    for (int c = 1; c <= chars; ++c) {
        CharacteristicBlock b;
        decode_fields(sample_block_layout, record, b, sample_block_offset(c), n);
        r.blocks.push_back(b);
    }
    r.raw.assign(record.begin(), record.end());
    return r;
}

Bytes encode_sample(const SampleRecord& r, int char_count, int sample_size) {
    Bytes rec =
        sized_record(r.raw, static_cast<std::size_t>(quality_study_record_length(char_count)));
    encode_fields(sample_layout, rec, r);
    const auto n = static_cast<std::size_t>(clamp_count(sample_size, 1, max_sample_size));
    const int chars = clamp_count(char_count, 1, max_characteristics);
    // With fewer blocks than characteristics the loop stops at the last block, and the area of the
    // others stays as sized_record left it.
    for (int c = 1; c <= chars && c <= static_cast<int>(r.blocks.size()); ++c)
        encode_fields(sample_block_layout, rec, r.blocks[static_cast<std::size_t>(c - 1)],
                      sample_block_offset(c), n);
    return rec;
}

// ---- sample flags ----

SampleFlagRecord decode_sample_flag(std::span<const std::uint8_t> record) {
    SampleFlagRecord r;
    decode_fields(sample_flag_layout, record, r);
    r.raw.assign(record.begin(), record.end());
    return r;
}

Bytes encode_sample_flag(const SampleFlagRecord& r) {
    // Missing bytes are filled with zeros and bytes beyond the record length are cut off before
    // the fields go in.
    Bytes rec = r.raw;
    rec.resize(SampleFlagRecord::length, 0);
    encode_fields(sample_flag_layout, rec, r);
    return rec;
}

// ---- files ----

std::string read_volume_label(pc::Disk& disk, int file_number, const QualityPaths& paths) {
    pc::RecordFile& file =
        disk.open_random(file_number, paths.volume_label_file(), volume_label_length);
    if (file.record_count() == 0) {
        // A change of the database: under its lock, and only when no other program made them.
        const pc::FolderLock lock = disk.lock_folder(paths.database_folder(), pc::LockKind::change);
        Bytes blank(volume_label_length, ' ');
        // The count is taken again under the lock, since another program may have written the
        // records between the first test and the lock; without this its labels could be
        // overwritten with blanks.
        if (file.record_count() == 0)
            for (long v = 1; v <= 10; ++v) file.write(v, blank);
    }
    std::string label(volume_label_length, ' ');
    // The character code less 64 is the record number: A (65) gives 1 and J (74) gives 10.
    // Anything outside A to J keeps the blank label.
    int record = paths.Volume - 64;
    if (record >= 1 && record <= 10) label = get_text(file.read(record), 0, volume_label_length);
    disk.close(file_number);
    return label;
}

long product_count(pc::RecordFile& library) {
    return library.record_count();
}
long sample_count(pc::RecordFile& study) {
    // Record 1 is the header and is not counted; an empty file gives 0 rather than -1.
    return std::max(study.record_count() - 1, 0L);
}

LibraryRecord read_library_record(pc::RecordFile& library, long item) {
    return decode_library_record(library.read(item));
}
CharacteristicRecord read_characteristic(pc::RecordFile& file, long characteristic) {
    return decode_characteristic_record(file.read(characteristic));
}
StudyHeaderRecord read_study_header(pc::RecordFile& study) {
    return decode_study_header(study.read(1));
}
SampleRecord read_sample(pc::RecordFile& study, long sample, int char_count, int sample_size) {
    // Sample 1 is in record 2, behind the header. Both counts must match those the study was
    // written with, or the blocks are read at other lengths.
    return decode_sample(study.read(sample + 1), char_count, sample_size);
}
bool study_deleted(pc::RecordFile& study) {
    // The mark stands in the first three bytes of record 2, the place of sample 1, not in the
    // header.
    return get_text(study.read(2), 0, 3) == "DLT";
}

// Adds the sample behind the last record. If the write fails, the file is cut back to its earlier
// size and the failure goes on to the caller, so a repeated call starts from the same record
// number.
void append_sample(pc::RecordFile& study, const SampleRecord& rec, int char_count,
                   int sample_size) {
    const long record = study.record_count() + 1;
    // Taken before the write, because afterwards the size may already include part of the new
    // record.
    const std::int64_t length = study.size_bytes();
    try {
        study.write(record, encode_sample(rec, char_count, sample_size));
    } catch (const pc::Failure&) {
        study.cut_to(length);  // a full disk may have taken part of the record
        throw;
    }
}

// ---- SP.DAT ----

SetupFile read_setup_items(pc::TextInput& input) {
    SetupFile s;
    // The items have no names in the file, so the order of these reads is the file's format.
    s.DataPath = input.read_item();
    s.DisplayType = input.read_item();
    s.ColourScheme = input.read_item();
    s.Unused = input.read_item();
    return s;
}

// The file is closed on both ways out, so the file number is free again when a caller repeats the
// step after a failure.
SetupFile read_sp_dat(pc::Disk& disk, int file_number) {
    pc::TextInput& input = disk.open_input(file_number, "SP.DAT");
    try {
        SetupFile s = read_setup_items(input);
        disk.close(file_number);
        return s;
    } catch (...) {
        disk.close(file_number);
        throw;
    }
}

}  // namespace tvx
