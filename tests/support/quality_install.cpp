/*
 * Encodes records with the tvx codecs and writes them as whole files into an Installation, under
 * the names QualityPaths gives. The file writers end in raw, which passes the DOS-style name
 * through file and hands the bytes to Installation::write, so a second call for the same file
 * replaces it rather than adding to it. sp_dat only builds a line and writes nothing.
 */
#include "support/quality_install.h"

#include <algorithm>
#include <filesystem>

namespace support {

namespace {

std::string text_of(const tvx::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Keeps a reference to the installation, which must therefore outlive this object.
QualityDatabase::QualityDatabase(const Installation& install, std::string folder, std::string kind,
                                 char volume)
    : install_(install), folder_(std::move(folder)) {
    paths_.DatabaseKind = std::move(kind);
    paths_.Volume = volume;
}

std::string QualityDatabase::file(const std::string& dos_path) const {
    std::string path = dos_path;
    // With the folder "work", CTLDATA\A\CTL-7 becomes work/CTLDATA/A/CTL-7.
    std::replace(path.begin(), path.end(), '\\', '/');
    return folder_.empty() ? path : folder_ + "/" + path;
}

void QualityDatabase::raw(const std::string& dos_path, const std::string& bytes) const {
    install_.write(file(dos_path), bytes);
}

void QualityDatabase::library(const std::vector<tvx::LibraryRecord>& records) const {
    std::filesystem::create_directories(install_.root / file(paths_.volume_directory()));
    std::string bytes;
    for (const tvx::LibraryRecord& record : records)
        bytes += text_of(tvx::encode_library_record(record));
    raw(paths_.library_file(), bytes);
}

void QualityDatabase::characteristics(int item,
                                      const std::vector<tvx::CharacteristicRecord>& records) const {
    std::string bytes;
    for (const tvx::CharacteristicRecord& record : records)
        bytes += text_of(tvx::encode_characteristic_record(record));
    raw(paths_.characteristic_file(item), bytes);
}

void QualityDatabase::study(int item, int study, const tvx::StudyHeaderRecord& header,
                            const std::vector<tvx::SampleRecord>& samples, int char_count,
                            int sample_size) const {
    std::string bytes = text_of(tvx::encode_study_header(header, char_count));
    for (const tvx::SampleRecord& sample : samples)
        bytes += text_of(tvx::encode_sample(sample, char_count, sample_size));
    raw(paths_.study_file(item, study), bytes);
}

void QualityDatabase::labels(const std::vector<std::string>& labels) const {
    std::string bytes;
    // Writes ten fixed-length records whatever the list holds: missing labels become spaces,
    // longer ones are cut, and entries after the tenth are left out.
    for (std::size_t v = 0; v < 10; ++v) {
        std::string label = v < labels.size() ? labels[v] : "";
        label.resize(tvx::volume_label_length, ' ');
        bytes += label;
    }
    raw(paths_.volume_label_file(), bytes);
}

std::string sp_dat(const std::string& data_path, const std::string& display,
                   const std::string& scheme) {
    return "\"" + data_path + "\",\"" + display + "\",\"" + scheme + "\",\"1\"\r\n";
}

}  // namespace support
