// The refusals that the page storages have in common.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "frame/errors.h"

namespace rkdb {

inline void RefuseIfReadOnly(bool read_only) { RaiseIf(read_only, "PageStorage is read-only"); }

inline void RefuseResizeIfLocked(int32_t lock_count) {
  RaiseFmtIf(lock_count > 0, "Cannot change size, some pages are locked (%d)", lock_count);
}

[[noreturn]] inline void RaiseInvalidOption(std::string_view class_name, int32_t option) {
  RaiseFmt("%s: invalid option - %d", class_name, option);
}

// A page must hold the word that is cleared when it is added.
inline int32_t CheckedPageSize(int32_t page_size) {
  CheckRange(page_size, sizeof(int32_t), std::numeric_limits<int32_t>::max());
  return page_size;
}

}  // namespace rkdb
