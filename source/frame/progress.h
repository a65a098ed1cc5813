// Reporting how far a long operation has come.
#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>

namespace rkdb {

// Tells `progress`, which may be empty, and returns whether it asks to stop.
inline bool AsksToStop(const TPercentCallBack& progress, int64_t percent) {
  return progress && progress(static_cast<uint8_t>(percent));
}

// `done / total * scale`, rounded with halves going to the even neighbour.
constexpr int64_t RoundedShare(int64_t done, int64_t total, int64_t scale) {
  const int64_t whole = done * scale / total;
  const int64_t twice_rest = done * scale % total * 2;
  return twice_rest > total || (twice_rest == total && whole % 2 != 0) ? whole + 1 : whole;
}

}  // namespace rkdb
