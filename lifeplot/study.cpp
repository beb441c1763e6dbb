// LIFEPLOT's own rules on top of the shared study codec: at most 245 values in the current
// layout, and reading stops right after a value not above the minimum life. The value pages are
// fetched one by one as the values reach them, so no record behind the stop is read.
#include "study.h"

#include <algorithm>

namespace lifeplot {

StudyData decode_study(tvx::Layout layout, const std::function<tvx::Bytes(long)>& record,
                       float minimum_life, long records) {
    StudyData study;
    const tvx::Bytes record2 = record(2);
    const int stored = tvx::decode_weibull_study_header(record2).N;
    const bool current = layout == tvx::Layout::current;
    int n = std::clamp(stored, 0, current ? max_study_values : tvx::older_study_capacity);
    if (current) n = static_cast<int>(std::min<long>(n, tvx::values_held(records)));
    tvx::Bytes page;
    long page_record = 0;
    for (int i = 1; i <= n; ++i) {
        const tvx::ValueSlot slot = tvx::value_slot(layout, i);
        if (slot.record != 2 && slot.record != page_record) {
            page = record(slot.record);
            page_record = slot.record;
        }
        const tvx::Bytes& rec = slot.record == 2 ? record2 : page;
        const float value = tvx::get_f32(rec, slot.value_offset);
        study.TestValue.push_back(value);
        study.ValueState += tvx::get_text(rec, slot.state_offset, 1);
        if (value <= minimum_life) break;
    }
    return study;
}

}  // namespace lifeplot
