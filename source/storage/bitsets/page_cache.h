// The cache through which the pages of all stored bit arrays pass, first in, first out. Loading a
// page may evict any other, so a reference to a slot is good only until the next load. Callers hold
// the global lock and no packet.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/bitmap/bit_page.h"

namespace rkdb {

inline constexpr int32_t kBitPageCacheSlots = 150;

struct RkBitMidNode;

// A loaded page. It belongs to its node's entry; the cache keeps it in its queue.
struct RkBitSlot {
  RkBitPage Page;
  bool Dirty;
  RkBitMidNode* Owner;
  int32_t EntryIndex;
  bool Queued;
  RkBitSlot* Next;  // the next newer slot of the queue, or the next free slot
  RkBitSlot* Prev;
};

// Gives a slot back to the cache without writing it.
struct BitSlotDeleter {
  void operator()(RkBitSlot* slot) const noexcept;
};

using BitSlotPtr = std::unique_ptr<RkBitSlot, BitSlotDeleter>;

// Loads the page of an entry that has no slot, evicting the oldest page when the cache is full.
//
// When that page cannot be written, its change stays pending. If it lies in the same container, the
// failure is raised. Otherwise it is no concern of the caller's: the page leaves the queue and
// stays with its array, whose next save writes it or raises.
RkBitSlot& LoadAllocBDP(RkBitMidNode& node, int32_t index);

// Writes the slot back when it is dirty, then frees it. After a failure it is still dirty.
void RkReleaseBitSlot(RkBitSlot& slot);

// Load and unload steps. Arrays that outlive the cache keep working; they free their own slots.
void RkCreateBitPageCache(int32_t slot_count);
void RkFreeBitPageCache();

}  // namespace rkdb
