// LIFEPLOT's reading of a library and a study on arbitrary bytes: the library's header and part
// records, the study read with the plot's rules (no record the file does not hold, at most what
// the layout holds, stopping at the first value not above the minimum life), and the ranks and
// line of the estimate, whatever the values are.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tvx/bytes.h"
#include "tvx/weibull_db.h"
#include "tvx/weibull_estimation.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    // The first byte picks the layout, the next four are the minimum life; the rest is the
    // study file (records of 240 bytes) and, read as a library, its records of 150.
    const auto layout = data[0] & 1 ? tvx::Layout::current : tvx::Layout::older;
    float minimum_life = 0;
    std::memcpy(&minimum_life, data + 1, sizeof minimum_life);
    const tvx::Bytes file(data + 5, data + size);
    const auto records_of = [&file](std::size_t length) {
        return static_cast<long>(file.size() / length);
    };
    const auto record_at = [&file](std::size_t length, long n) {
        tvx::Bytes r(length, 0);  // a record past the end reads as zero bytes
        const std::size_t from = static_cast<std::size_t>(n - 1) * length;
        for (std::size_t k = 0; k < length && from + k < file.size(); ++k) r[k] = file[from + k];
        return r;
    };

    const tvx::LibraryHeader header =
        tvx::decode_library_header(record_at(tvx::library_record_length, 1));
    const long library_records = records_of(tvx::library_record_length);
    const int parts = tvx::usable_part_count(header, library_records);
    check(parts >= 0 && parts <= std::max(0L, library_records - 1));
    for (int p = 1; p <= std::min(parts, 3); ++p) {
        const tvx::PartRecord part =
            tvx::decode_part(record_at(tvx::library_record_length, p + 1), header.layout());
        check(part.studies.size() <=
              static_cast<std::size_t>(tvx::part_study_capacity(header.layout())));
    }

    const long records = records_of(tvx::study_record_length);
    long highest = 0;
    const tvx::StudyData study = tvx::decode_plotted_study(
        layout,
        [&](long n) {
            highest = std::max(highest, n);
            return record_at(tvx::study_record_length, n);
        },
        minimum_life, records);
    check(highest == 2 || highest <= records);
    check(study.TestValue.size() == study.ValueState.size());
    const std::size_t most =
        layout == tvx::Layout::current ? tvx::max_study_values : tvx::older_study_capacity;
    check(study.TestValue.size() <= most);
    for (std::size_t k = 0; k + 1 < study.TestValue.size(); ++k)
        check(!(study.TestValue[k] <= minimum_life));  // only the last may be the stop

    const tvx::Estimate e = tvx::estimate(study, minimum_life);
    check(e.AdjustedRank.size() == e.MedianRank.size() && e.Age.size() == e.X.size() &&
          e.X.size() == e.Y.size() && e.AdjustedRank.size() == e.Age.size());
    check(e.AdjustedRank.size() <= study.TestValue.size());
    for (std::size_t k = 1; k < e.AdjustedRank.size(); ++k)
        check(e.AdjustedRank[k] > e.AdjustedRank[k - 1]);
    for (float m : e.MedianRank) check(m > 0 && m < 1);
    if (e.has_line) check(std::isfinite(e.a) && std::isfinite(e.b));
    return 0;
}
