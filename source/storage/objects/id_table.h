// Data files whose words are the IDs of other things in their container, 0 for none.
#pragma once

#include <cstdint>
#include <functional>

#include "storage/objects/data_file.h"

namespace rkdb {

// Completes the copy of `table` that `target` holds as `copy_id`, whose words still refer to the
// source container. `copy_item` copies what a word refers to, and returns the new word.
void RelinkCopiedTable(RkPersistDataFile& table, const Ref<IRkPacketStorage>& target,
                       int32_t copy_id,
                       const std::function<int32_t(int32_t index, int32_t id)>& copy_item);

}  // namespace rkdb
