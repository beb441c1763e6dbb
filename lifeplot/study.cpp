#include "study.h"

#include <algorithm>

namespace lifeplot {

namespace {

constexpr int page_slots = 40;
constexpr int older_capacity = 40;

char state_at(const tvx::Bytes& rec, std::size_t offset) {
    return offset < rec.size() ? static_cast<char>(rec[offset]) : '\0';
}

bool add_value(StudyData& study, float value, char state, float minimum_life) {
    study.TestValue.push_back(value);
    study.ValueState.push_back(state);
    return !(value <= minimum_life);
}

void read_older(StudyData& study, const tvx::Bytes& rec2, int n, float minimum_life) {
    for (int i = 1; i <= n; ++i) {
        const float value = tvx::get_f32(rec2, 50 + 4 * static_cast<std::size_t>(i - 1));
        const std::size_t state_offset =
            i <= 10 ? 40 + static_cast<std::size_t>(i - 1) : 210 + static_cast<std::size_t>(i - 11);
        if (!add_value(study, value, state_at(rec2, state_offset), minimum_life)) return;
    }
}

void read_current(StudyData& study, const std::function<tvx::Bytes(long)>& record, int n,
                  float minimum_life) {
    const int pages = (n + page_slots - 1) / page_slots;
    for (int m = 1; m <= pages; ++m) {
        const tvx::Bytes page = record(m + 2);
        const int slots = std::min(page_slots, n - page_slots * (m - 1));
        for (int j = 1; j <= slots; ++j) {
            const std::size_t slot = static_cast<std::size_t>(j - 1);
            const float value = tvx::get_f32(page, 4 * slot);
            if (!add_value(study, value, state_at(page, 160 + slot), minimum_life)) return;
        }
    }
}

}  // namespace

StudyData decode_study(tvx::Layout layout, const std::function<tvx::Bytes(long)>& record,
                       float minimum_life, long records) {
    StudyData study;
    const tvx::Bytes rec2 = record(2);
    const int stored = tvx::get_i16(rec2, 38);
    const int capacity = layout == tvx::Layout::current ? max_study_values : older_capacity;
    int n = std::clamp(stored, 0, capacity);
    if (layout == tvx::Layout::current) {
        const long held = std::max(0L, records - 2) * page_slots;
        n = static_cast<int>(std::min<long>(n, held));
    }
    if (layout == tvx::Layout::older)
        read_older(study, rec2, n, minimum_life);
    else
        read_current(study, record, n, minimum_life);
    return study;
}

}  // namespace lifeplot
