// One page of a bit array. Positions run from 0 to 32767. Nothing here allocates or locks.
#pragma once

#include <rkdb/bit_array.h>

#include <array>
#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace rkdb {

inline constexpr int32_t kBitArrayBits = 1 << 30;
inline constexpr int32_t kBitNumberMask = kBitArrayBits - 1;

inline constexpr int32_t kBitPageBits = 32768;
inline constexpr int32_t kBitPageBytes = kBitPageBits / 8;
inline constexpr int32_t kQuarterBits = kBitPageBits / 4;
inline constexpr int32_t kBitsPerWord = 64;

// What searches answer when there is no set bit.
inline constexpr int32_t kNoBit = -1;

// The `Count` of a page whose bits have changed without being counted.
inline constexpr uint16_t kPageNotCounted = 0xFFFF;

// Bit b is bit b % 8 of byte b / 8. A page starts out uninitialised; `RkBitPage{}` is empty.
struct RkBitPage {
  ByteSpan bytes() { return BytesOf(Bits); }
  ByteView bytes() const { return std::as_bytes(std::span(Bits)); }

  alignas(64) std::array<uint64_t, kBitPageBits / kBitsPerWord> Bits;
  uint16_t Count;
};

// Where a bit number, taken modulo 2^30, lies in its array.
constexpr int32_t PageOfBit(int32_t bit) { return (bit & kBitNumberMask) / kBitPageBits; }
constexpr int32_t PositionOfBit(int32_t bit) { return bit & (kBitPageBits - 1); }

void RkRecountBitPage(RkBitPage& page);

// The page's count, made good first when it is not known.
inline int32_t CountPageBits(RkBitPage& page) {
  if (page.Count == kPageNotCounted) RkRecountBitPage(page);
  return page.Count;
}

// The position of the `n`-th set bit, from 1; 0 when there are fewer. Leaves the page counted.
int32_t RkFindNthBit(int32_t n, RkBitPage& page);

// The lowest set position from `from` on, which may be 32768; `kNoBit` when there is none.
int32_t FindNextPageBit(int32_t from, const RkBitPage& page);

// Writes the lowest set positions, ascending and at most `max_count`; returns how many.
int32_t RkListPageBits(int32_t max_count, int32_t* out, const RkBitPage& page);

// The same for all of the quarter that starts at `byte_offset`, counted from that quarter.
int32_t RkListQuarterBits(int32_t byte_offset, int32_t* out, const RkBitPage& page);

void RkInvertBitPage(RkBitPage& page);

inline bool RkGetPageBit(int32_t bit, const RkBitPage& page) {
  const auto position = static_cast<uint32_t>(bit);
  return (page.Bits[position / kBitsPerWord] >> position % kBitsPerWord & 1) != 0;
}

// These three return the bit's old value and keep a known count right.
inline bool RkPutPageBit(RkBitPage& page, int32_t bit, bool value) {
  if (RkGetPageBit(bit, page) == value) return value;
  const auto position = static_cast<uint32_t>(bit);
  page.Bits[position / kBitsPerWord] ^= uint64_t{1} << position % kBitsPerWord;
  if (page.Count != kPageNotCounted) page.Count += value ? 1 : -1;
  return !value;
}
inline bool RkSetPageBit(int32_t bit, RkBitPage& page) { return RkPutPageBit(page, bit, true); }
inline bool RkClearPageBit(int32_t bit, RkBitPage& page) { return RkPutPageBit(page, bit, false); }

// For many changes of a page that is not counted: nothing here depends on the bit's old value.
inline void PutPageBitUncounted(RkBitPage& page, int32_t bit, bool value) {
  const auto position = static_cast<uint32_t>(bit);
  uint64_t& word = page.Bits[position / kBitsPerWord];
  const uint64_t mask = uint64_t{1} << position % kBitsPerWord;
  word = value ? word | mask : word & ~mask;
}

// Gives the positions `first` to `last` inclusive the value, and leaves the page uncounted.
void PutPageRange(RkBitPage& page, int32_t first, int32_t last, bool value);

// Raises for a value that names no operation. The routines below rely on it.
void CheckBitOp(RkBitOp op);

// `a` op `b`, where `a` is the side that changes.
bool RkCombineBitValues(bool a, bool b, RkBitOp op);

// dest := dest op source, left uncounted; but `boCopy` takes the count along.
void RkCombineBitPages(RkBitOp op, const RkBitPage& source, RkBitPage& dest);

// The same with the 4096 bytes of a page, wherever they lie. Always leaves `dest` uncounted.
void CombinePageBytes(RkBitOp op, ByteView source, RkBitPage& dest);

}  // namespace rkdb
