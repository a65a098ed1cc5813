// The tokens that a bit page is stored as.
//
// A token is the number of bytes that it produces, times four, plus its kind. Below 128 it takes
// one byte; otherwise the low seven bits come first, with the top bit set, and then the rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rkdb {

struct PageToken {
  enum Kind : uint32_t {
    kZeros,
    kOnes,
    kRepeat,   // followed by the byte to repeat
    kLiteral,  // followed by the bytes
  };

  static constexpr int kKindBits = 2;
  static constexpr uint32_t kKindMask = 3;
  static constexpr int kDigitBits = 7;
  static constexpr uint32_t kLong = 1 << kDigitBits;

  // The bytes that follow the token.
  size_t DataSize() const { return kind == kLiteral ? length : kind == kRepeat ? 1 : 0; }

  Kind kind;
  size_t length;
};

}  // namespace rkdb
