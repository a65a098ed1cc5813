/*
 * Condenses bytes to 64 bits and writes such a value as fixed-width text.
 */
#include "storage/checksum.h"

#include <string_view>

#include "frame/md5.h"

namespace rkdb {

uint64_t RkChecksum64(ByteView bytes) {
  const auto [d0, d1, d2, d3] = MD5Words(bytes);
  return uint64_t{d1 ^ d3} << 32 | (d0 ^ d2);
}

void RkChecksumText(ByteSpan dest, uint64_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  // Fills from the last digit backwards, so 255 becomes fourteen zeros and FF.
  for (size_t at = kChecksumTextSize; at-- != 0; value /= kDigits.size()) {
    StoreLE<char>(dest, at, kDigits[value % kDigits.size()]);
  }
}

}  // namespace rkdb
