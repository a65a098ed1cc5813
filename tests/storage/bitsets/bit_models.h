// Plain models of bit arrays, and ways to fill real ones.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "storage/bitsets/bit_storage.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/factories.h"
#include "support/expectations.h"

namespace rkdb {

using BitSet = std::set<int32_t>;

inline BitSet SetOf(IRkBitArray& bits) {
  const std::vector<int32_t> members = Members(bits);
  return {members.begin(), members.end()};
}

inline BitSet SetOf(IRkBitStorage& sets, int32_t key) {
  const auto bits = RkAllocTemporaryBitArray();
  sets.ApplyTo(key, bits, boOr);
  return SetOf(*bits);
}

inline void Put(BitSet& model, int32_t bit, bool value) {
  if (value) {
    model.insert(bit & kBitNumberMask);
  } else {
    model.erase(bit & kBitNumberMask);
  }
}

inline BitSet Combined(const BitSet& self, const BitSet& other, RkBitOp op) {
  BitSet result;
  for (const BitSet* side : {&self, &other}) {
    for (const int32_t bit : *side) {
      const bool a = self.contains(bit), b = other.contains(bit);
      if (std::array{a || b, a && b, a != b, a && !b, b && !a, b}[op]) result.insert(bit);
    }
  }
  return result;
}

inline Ref<RkPersistBitArray> Filled(Ref<RkPersistBitArray> bits, const BitSet& members) {
  for (const int32_t bit : members) bits->SetBit(bit, true);
  return bits;
}

inline Ref<RkPersistBitArray> TemporaryArray(const BitSet& members) {
  return Filled(RkAllocTemporaryBitArray(), members);
}

// Three bits in each of the first `count` pages, so that each needs a packet.
inline BitSet PacketPages(int32_t count) {
  BitSet members;
  for (int32_t page = 0; page < count; ++page) {
    for (const int32_t position : {page, 9000, 32000})
      members.insert(page * kBitPageBits + position);
  }
  return members;
}

// Pushes every page out of the cache.
inline void EvictAllPages() {
  const auto bits = RkAllocTemporaryBitArray();
  for (int32_t page = 0; page < kBitPageCacheSlots; ++page) bits->SetBit(page * kBitPageBits, true);
}

inline Ref<IRkPacketStorage> MemoryContainer() {
  return RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, "");
}

}  // namespace rkdb
