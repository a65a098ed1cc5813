#pragma once

#include <cstddef>

#include "platform/bytes.h"

namespace rkdb {

// Asks the processor to fetch the bytes now, so that nothing has to wait for them line by line.
// It reads nothing, so they need not be valid any more.
inline void Prefetch(ByteView bytes) {
  constexpr size_t kCacheLineSize = 64;
  for (size_t at = 0; at < bytes.size(); at += kCacheLineSize) __builtin_prefetch(&bytes[at]);
}

}  // namespace rkdb
