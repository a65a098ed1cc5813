// The integrity check of the storage headers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace rkdb {

inline constexpr size_t kChecksumTextSize = 16;

// The MD5 digest of `bytes`, its two halves folded by exclusive or.
uint64_t RkChecksum64(ByteView bytes);

// Writes `value` to the front of `dest` as sixteen upper-case hexadecimal digits.
void RkChecksumText(ByteSpan dest, uint64_t value);

}  // namespace rkdb
