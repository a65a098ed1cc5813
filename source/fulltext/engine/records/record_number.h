#pragma once

#include <cstdint>

namespace rkdb {

// Records are numbered from 1, in 24 bits.
inline constexpr int32_t kMaxRecordNumber = 0xFFFFFF;

// Whoever is given a record number ignores its top byte.
constexpr int32_t RecordNumber(int32_t rec) { return rec & kMaxRecordNumber; }

}  // namespace rkdb
