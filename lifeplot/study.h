// Reading the test values of one study file W-p-s in either layout.
#pragma once

#include <functional>

#include "estimation.h"
#include "tvx/bytes.h"
#include "tvx/weibull_db.h"

namespace lifeplot {

// Decodes a study from its records (record 2 and the value pages of the current layout),
// fetched by number through `record`. The count is taken as at most what the layout holds
// (40 in the older layout, 245 here in the current one; a negative count is 0) and, in the
// current layout, at most the values of the pages the file holds (`records` is the file's
// record count). Reading stops right after a value not larger than `minimum_life`, which is
// kept as the last value.
StudyData decode_study(tvx::Layout layout, const std::function<tvx::Bytes(long)>& record,
                       float minimum_life, long records = 1L << 30);

}  // namespace lifeplot
