/*
 * Joins the common codecs and path builders to the form the tool works with. Paths are built in
 * DOS form from a kind and a volume and then turned into host form. A Weibull study is handled as
 * a list of records in file order: record 1 carried along, record 2 with the header, then the
 * value pages.
 */
#include "records.h"

namespace tvxdb {

namespace {

// The common path builders give DOS form; the tool works on host paths.
std::string host(std::string dos) {
    // Turns CTLDATA\A\CTL-7.3 into CTLDATA/A/CTL-7.3.
    for (char& c : dos)
        if (c == '\\') c = '/';
    return dos;
}

tvx::QualityPaths paths(const std::string& kind, char volume) {
    tvx::QualityPaths p;
    p.DatabaseKind = kind;
    p.Volume = volume;
    return p;
}

}  // namespace

// The caller names no volume here, so A is filled in for the path builder.
std::string label_file_path(const std::string& kind) {
    return host(paths(kind, 'A').volume_label_file());
}

std::string library_file_path(const std::string& kind, char volume) {
    return host(paths(kind, volume).library_file());
}

std::string characteristic_file_path(const std::string& kind, char volume, int item) {
    return host(paths(kind, volume).characteristic_file(item));
}

std::string study_file_path(const std::string& kind, char volume, int item, int study) {
    return host(paths(kind, volume).study_file(item, study));
}

std::string sample_flag_file_path(const std::string& kind, char volume, int item, int study) {
    return host(paths(kind, volume).sample_flag_file(item, study));
}

// Joins the pieces in file order; read_weibull_study relies on the same positions.
std::vector<Bytes> weibull_study_records(const Bytes& record1, const tvx::StudyValues& values,
                                         tvx::Layout layout) {
    const tvx::StudyRecords encoded = tvx::encode_study(values, layout);
    std::vector<Bytes> records{record1, encoded.record2};
    // Pads a short record 1 with blanks or cuts a long one. At any other length, the records after
    // it would lie at wrong offsets in the file.
    records[0].resize(tvx::study_record_length, ' ');
    records.insert(records.end(), encoded.pages.begin(), encoded.pages.end());
    return records;
}

// Skips record 1, so a caller that writes the study back must keep that record itself. A list of
// fewer than two records is decoded from an empty header.
tvx::StudyValues read_weibull_study(const std::vector<Bytes>& records, tvx::Layout layout) {
    const Bytes record2 = records.size() >= 2 ? records[1] : Bytes{};
    // With two records or fewer both iterators are the end, which gives no pages and avoids
    // stepping past the list.
    const std::vector<Bytes> pages(records.size() > 2 ? records.begin() + 2 : records.end(),
                                   records.end());
    return tvx::decode_study(record2, pages, layout);
}

// The layout is fixed here; the layout of the file itself is chosen later, in
// weibull_study_records.
Bytes new_weibull_header(const std::string& text1, const std::string& text2) {
    tvx::WeibullStudyHeader header;
    header.Text1 = text1;
    header.Text2 = text2;
    return tvx::encode_weibull_study_header(header, tvx::Layout::current);
}

}  // namespace tvxdb
