/*
 * Builds and reads back the files of a test database, with each file held as one run of records.
 * Writing encodes the values through the tvx codecs, joins the records into a string and passes
 * that to the installation; reading splits the file with records_of and decodes the pieces. Both
 * directions rely on the same order of records, and a read needs the layout that was used for
 * writing.
 */
#include "support/weibull_install.h"

namespace support {

namespace {

std::string text_of(const tvx::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string study_name(int part, int study) {
    return tvx::study_file_name("", part, study);
}

}  // namespace

// An empty string gives no records, and length must be above zero because the loop advances by it.
// With length 128, 300 bytes give three records, the last holding 44 bytes and 84 zeros.
std::vector<tvx::Bytes> records_of(const std::string& bytes, std::size_t length) {
    std::vector<tvx::Bytes> records;
    for (std::size_t at = 0; at < bytes.size(); at += length) {
        tvx::Bytes record(length, 0);
        for (std::size_t i = 0; i < length && at + i < bytes.size(); ++i)
            record[i] = static_cast<std::uint8_t>(bytes[at + i]);
        records.push_back(std::move(record));
    }
    return records;
}

std::string WeibullDatabase::file(const std::string& name) const {
    return folder_.empty() ? name : folder_ + "/" + name;
}

void WeibullDatabase::library(const tvx::LibraryHeader& header,
                              const std::vector<tvx::PartRecord>& parts, tvx::Layout layout) const {
    std::string bytes = text_of(tvx::encode_library_header(header));
    for (const tvx::PartRecord& part : parts) bytes += text_of(tvx::encode_part(part, layout));
    install_.write(file("LIBRARY.W"), bytes);
}

void WeibullDatabase::write_study(int part, int study, const tvx::StudyRecords& records,
                                  const tvx::Bytes& record1) const {
    // Record 1 is brought to full record length so that record 2 starts where read_study looks for
    // it.
    std::string bytes = text_of(tvx::sized_record(record1, tvx::study_record_length));
    bytes += text_of(records.record2);
    for (const tvx::Bytes& page : records.pages) bytes += text_of(page);
    install_.write(file(study_name(part, study)), bytes);
}

void WeibullDatabase::study(int part, int study, const tvx::StudyValues& values, tvx::Layout layout,
                            const tvx::Bytes& record1) const {
    write_study(part, study, tvx::encode_study(values, layout), record1);
}

void WeibullDatabase::study_with_count(int part, int study, const tvx::StudyValues& values,
                                       tvx::Layout layout, int stored_n) const {
    tvx::StudyRecords records = tvx::encode_study(values, layout);
    // N is overwritten after encoding, so the value pages still match the real values.
    tvx::put_count(records.record2, tvx::field_named(tvx::weibull_study_header_layout, "N").offset,
                   stored_n);
    write_study(part, study, records, {});
}

tvx::StudyValues WeibullDatabase::read_study(int part, int study, tvx::Layout layout) const {
    std::vector<tvx::Bytes> records =
        records_of(install_.read(file(study_name(part, study))), tvx::study_record_length);
    const tvx::Bytes record2 = records.size() >= 2 ? records[1] : tvx::Bytes{};
    // Pages start at the third record; a shorter file gives an empty range instead of stepping
    // past the end.
    const std::vector<tvx::Bytes> pages(records.size() > 2 ? records.begin() + 2 : records.end(),
                                        records.end());
    return tvx::decode_study(record2, pages, layout);
}

tvx::PartRecord WeibullDatabase::read_part(int part, tvx::Layout layout) const {
    std::vector<tvx::Bytes> records =
        records_of(install_.read(file("LIBRARY.W")), tvx::library_record_length);
    // The header is record 0, so part 1 is record 1. A negative part turns into a huge index and,
    // like one past the end, decodes empty bytes.
    const auto index = static_cast<std::size_t>(part);
    return tvx::decode_part(index < records.size() ? records[index] : tvx::Bytes{}, layout);
}

}  // namespace support
