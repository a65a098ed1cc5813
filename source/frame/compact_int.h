// The compact integer: 30 bits in one, two or four bytes. The first two bytes carry seven bits
// each and, in their top bit, whether more follows; the last two carry sixteen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/errors.h"
#include "platform/bytes.h"

namespace rkdb {

inline constexpr uint32_t kMaxCompactInt = 0x3FFFFFFF;
inline constexpr uint32_t kCompactMore = 0x80;
inline constexpr uint32_t kCompactDigit = 0x7F;

// Bits 30 and 31 of `value` are dropped.
inline void AppendCompactInt(std::string& out, uint32_t value) {
  value &= kMaxCompactInt;
  for (int digits = 0; digits < 2; ++digits) {
    if (value <= kCompactDigit) return out.push_back(static_cast<char>(value));
    out.push_back(static_cast<char>(value | kCompactMore));
    value >>= 7;
  }
  AppendLE<uint16_t>(out, static_cast<uint16_t>(value));
}

// `source` is a `ByteCursor`, or anything else with its `Read`.
template <class Source>
uint32_t ReadCompactInt(Source& source) {
  const uint32_t first = source.template Read<uint8_t>();
  if (!(first & kCompactMore)) return first;
  const uint32_t second = source.template Read<uint8_t>();
  const uint32_t low = (first & kCompactDigit) | (second & kCompactDigit) << 7;
  if (!(second & kCompactMore)) return low;
  return low | uint32_t{source.template Read<uint16_t>()} << 14;
}

// A string as its length, a compact integer, and then its bytes.
inline void AppendCompactString(std::string& out, std::string_view text) {
  RaiseIf(text.size() > kMaxCompactInt, "String is too long for a stream");
  AppendCompactInt(out, static_cast<uint32_t>(text.size()));
  out.append(text);
}

// The result borrows the bytes of `source`.
inline std::string_view ReadCompactString(ByteCursor& source) {
  return AsChars(source.Take(ReadCompactInt(source)));
}

}  // namespace rkdb
