/*
 * Works out from the path of a study file which library it belongs to, and reads from that library
 * what is needed to decode the study. The two locate functions check names and folders without
 * opening a file; product_of_study and current_layout then read one library record. A quality path
 * has to pass locate_quality_study first, since product_of_study relies on its item being 1 or
 * more.
 */
#include "locate.h"

#include <regex>

#include "files.h"
#include "pc/disk.h"
#include "text.h"
#include "tvx/weibull_db.h"

namespace tvxdb {

fs::path find_beside(const fs::path& dir, const std::string& name) {
    const std::string entry = pc::entry_named(dir.empty() ? "." : dir.string(), name);
    return dir / (entry.empty() ? name : entry);
}

namespace {

int small_number(const std::string& digits, const fs::path& path) {
    const auto value = parse_whole(digits);
    if (!value || *value < 1 || *value > 32767)
        throw Refused(path.string() + ": number " + digits + " out of range");
    return *value;
}

}  // namespace

QualityStudyPath locate_quality_study(const fs::path& path) {
    static const std::regex name("(CTL|MVG)-([0-9]+)\\.([0-9]+)");
    std::smatch m;
    // The name is matched in upper case, while where.file keeps the path as given.
    // CTLDATA/A/ctl-7.3 gives kind CTL, item 7, study 3, volume A and, for the library, CTL-LIB.A
    // in CTLDATA.
    const std::string file = upper(path.filename().string());
    if (!std::regex_match(file, m, name))
        throw Refused(path.string() + " is not named as a quality study (CTL-item.study)");
    QualityStudyPath where;
    where.file = path;
    where.kind = m[1].str();
    where.item = small_number(m[2].str(), path);
    where.study = small_number(m[3].str(), path);
    const fs::path volume_dir = path.parent_path();
    const std::string volume = upper(volume_dir.filename().string());
    // A bare file name has no parent folder, so volume is empty and the path is refused.
    if (volume.size() != 1 || volume[0] < 'A' || volume[0] > 'J')
        throw Refused(path.string() + " does not lie in a volume folder A to J");
    where.volume = volume[0];
    where.library =
        find_beside(volume_dir.parent_path(), where.kind + "-LIB." + std::string(1, where.volume));
    return where;
}

LibraryRecord product_of_study(const QualityStudyPath& where) {
    std::error_code ec;
    // Tested first, because read_records gives nothing for an absent library and the message would
    // then blame a missing product.
    if (!fs::exists(where.library, ec))
        throw Refused("cannot read the library " + where.library.string() +
                      " (it gives the study's record layout)");
    // Items count from 1 and records here from 0: product 7 is at index 6.
    const auto records = read_records(where.library, quality_library_record_length,
                                      static_cast<std::size_t>(where.item - 1), 1);
    if (records.empty())
        throw Refused(where.library.string() + " has no product " + std::to_string(where.item));
    const LibraryRecord r = tvx::decode_library_record(records[0]);
    const std::string product = "product " + std::to_string(where.item);
    if (r.deleted()) throw Refused(product + " is a deleted library slot");
    // Callers take the record length and the number of readings from these two counts, so both are
    // checked before the record is handed out.
    if (r.CharCount < 1 || r.CharCount > max_characteristics)
        throw Refused(product + " has " + std::to_string(r.CharCount) +
                      " characteristics; the format allows 1 to 10");
    if (r.SampleSize < 1 || r.SampleSize > max_sample_size)
        throw Refused(product + " has sample size " + std::to_string(r.SampleSize) +
                      "; the format allows 1 to 6");
    return r;
}

WeibullStudyPath locate_weibull_study(const fs::path& path) {
    static const std::regex name("W-([0-9]+)-([0-9]+)");
    std::smatch m;
    const std::string file = upper(path.filename().string());
    if (!std::regex_match(file, m, name))
        throw Refused(path.string() + " is not named as a Weibull study (W-part-study)");
    WeibullStudyPath where;
    where.file = path;
    where.part = small_number(m[1].str(), path);
    where.study = small_number(m[2].str(), path);
    where.library = find_beside(path.parent_path(), tvx::library_file_name(""));
    return where;
}

bool current_layout(const fs::path& library) {
    std::error_code ec;
    if (!fs::exists(library, ec))
        throw Refused("cannot read " + library.string() + " (it gives the study's layout)");
    // A library without a whole first record is decoded from no bytes. Whatever header does not
    // give the current layout makes the caller read the study in the older one.
    const auto records = read_records(library, tvx::library_record_length, 0, 1);
    return tvx::decode_library_header(records.empty() ? Bytes{} : records[0]).layout() ==
           tvx::Layout::current;
}

}  // namespace tvxdb
