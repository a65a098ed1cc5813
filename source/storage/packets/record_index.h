// What a walk over a record page finds out, kept so that reading, adding and deleting need not walk
// again: each step of a walk waits for the one before it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/packets/packet_id.h"
#include "storage/packets/record_page.h"

namespace rkdb {

// The records of one page by slot, in two bytes each. It stays true as long as the list changes
// only through it.
class RecordIndex {
 public:
  // Raises when the page is damaged.
  explicit RecordIndex(RecordPage page);

  // The bytes that the records take.
  int32_t used() const { return used_; }

  int64_t HeapBytes() const { return static_cast<int64_t>(offsets_.capacity() * sizeof(int16_t)); }

  // The lowest slot that a new record may have; nothing when all 2035 are taken.
  std::optional<int32_t> FreeSlot();

  // Empty when the page has no record in `slot`.
  ByteSpan Find(RecordPage page, int32_t slot) const {
    return Has(slot) ? page.PacketOf(page.RecordAt(offsets_[slot])) : ByteSpan();
  }

  // Bytes of `page` that start with the record in `slot` and hold all of it. Reads none of them.
  ByteView Peek(ByteView page, int32_t slot) const;

  // Appends a record in a free slot and returns the room for its packet.
  ByteSpan Add(RecordPage page, int32_t slot, int32_t size);

  // The page must have a record in `slot`.
  void Remove(RecordPage page, int32_t slot);

 private:
  static constexpr int16_t kAbsent = -1;

  bool Has(int32_t slot) const { return slot < std::ssize(offsets_) && offsets_[slot] != kAbsent; }

  std::vector<int16_t> offsets_;  // by slot, in whole groups of slots
  int32_t used_ = 0;
  int32_t free_from_ = 0;  // no slot below it is free
};

// The indexes of the pages that have been used, up to some four million records. Beyond that all
// are dropped, to be built again as they are needed.
class RecordIndexCache {
 public:
  // The index of the page with that number, valid until the next call.
  RecordIndex& IndexOf(int32_t number, RecordPage page) {
    return Has(number) && heap_bytes_ <= kMaxHeapBytes ? *indexes_[number] : Build(number, page);
  }

  // Null when the page has no index now.
  const RecordIndex* Peek(int32_t number) const {
    return Has(number) ? &*indexes_[number] : nullptr;
  }

  // `Add` for an index of this cache, which counts what the index grows by.
  ByteSpan Add(RecordIndex& index, RecordPage page, int32_t slot, int32_t size);

  // For a page whose bytes are about to change behind its index.
  void Forget(int32_t number);

 private:
  static constexpr int64_t kMaxHeapBytes = 8 << 20;

  bool Has(int32_t number) const { return number < std::ssize(indexes_) && indexes_[number]; }
  RecordIndex& Build(int32_t number, RecordPage page);

  std::vector<std::optional<RecordIndex>> indexes_;  // by page number
  int64_t heap_bytes_ = 0;                           // of the indexes
};

}  // namespace rkdb
