/*
 * Holds loaded pages in a queue from oldest to newest, and reuses their slots through a free list.
 * A load evicts from the old end until there is room, fills a slot from the stored page, and then
 * hands it to the node's entry, which owns it from there on. Releasing a slot writes a dirty page
 * back first; resetting the entry's pointer then takes the slot out of the queue.
 */
#include "storage/bitsets/page_cache.h"

#include <new>
#include <utility>

#include "frame/errors.h"
#include "frame/log.h"
#include "storage/bitmap/page_codec.h"
#include "storage/bitsets/bit_nodes.h"

namespace rkdb {
namespace {

// The queue of loaded pages, and the free slots. Together they hold at most `slots_wanted_`.
class RkBitPageCache {
 public:
  void Create(int32_t slot_count) {
    slots_wanted_ = slot_count;
    keeps_free_slots_ = true;
    for (int32_t made = 0; made < slot_count; ++made) {
      // A failed allocation only leaves the free list shorter, since `Take` allocates a slot when
      // the list is empty.
      if (auto* slot = new (std::nothrow) RkBitSlot) AddFree(slot);
    }
  }

  void Free() {
    keeps_free_slots_ = false;
    while (free_head_) delete TakeFree();
  }

  // The slot that must leave before another may come; null while there is room.
  RkBitSlot* Victim() const { return queued_ >= slots_wanted_ ? oldest_ : nullptr; }

  // A slot at the new end of the queue. Its page is undefined.
  BitSlotPtr Take(RkBitMidNode& owner, int32_t index) {
    RkBitSlot* slot = free_head_ ? TakeFree() : new (std::nothrow) RkBitSlot;
    RaiseIf(!slot, "LoadAllocBDP-A");
    slot->Dirty = false;
    slot->Owner = &owner;
    slot->EntryIndex = index;
    slot->Queued = true;
    slot->Next = nullptr;
    slot->Prev = std::exchange(newest_, slot);
    (slot->Prev ? slot->Prev->Next : oldest_) = slot;
    ++queued_;
    return BitSlotPtr(slot);
  }

  void Unqueue(RkBitSlot& slot) {
    // A slot can come here twice: `Evict` takes it out when its page cannot be written, and its
    // deleter calls again later. Without the flag, the second call would relink neighbours through
    // stale pointers and count the slot off twice.
    if (!std::exchange(slot.Queued, false)) return;
    (slot.Prev ? slot.Prev->Next : oldest_) = slot.Next;
    (slot.Next ? slot.Next->Prev : newest_) = slot.Prev;
    --queued_;
  }

  void AddFree(RkBitSlot* slot) {
    if (keeps_free_slots_ && queued_ + free_ < slots_wanted_) {
      slot->Next = std::exchange(free_head_, slot);
      ++free_;
    } else {
      delete slot;
    }
  }

 private:
  RkBitSlot* TakeFree() {
    --free_;
    return std::exchange(free_head_, free_head_->Next);
  }

  RkBitSlot* free_head_ = nullptr;
  RkBitSlot* oldest_ = nullptr;
  RkBitSlot* newest_ = nullptr;
  int32_t free_ = 0;
  int32_t queued_ = 0;
  int32_t slots_wanted_ = kBitPageCacheSlots;
  bool keeps_free_slots_ = false;
};

constinit RkBitPageCache cache;

void WriteBack(RkBitSlot& slot, RkBitPageEntry& entry) {
  RkBitTopNode& top = *slot.Owner->Top;
  if (RkBitsID id; RkBitPageToBitsID(slot.Page, id)) {
    // This comes before the new ID is set, while `entry.ID` still names the old packet.
    UpdateTreePacket(top, entry.ID, {});
    entry.ID = id;
  } else {
    BitPageScratch scratch;
    UpdateTreePacket(top, entry.ID, RkCompressBitPage(slot.Page, scratch));
  }
  entry.Count = slot.Page.Count;
}

void Evict(RkBitSlot& slot, const IRkPacketStorage& for_storage) {
  try {
    RkReleaseBitSlot(slot);
  } catch (...) {
    if (&slot.Owner->Top->Storage == &for_storage) throw;
    // The slot stays dirty and owned by its entry, but no longer counts as queued. So the loop in
    // `LoadAllocBDP` gets its room and does not meet the same victim again.
    cache.Unqueue(slot);
    LogCurrentException("Writing a bit page");
  }
}

}  // namespace

void BitSlotDeleter::operator()(RkBitSlot* slot) const noexcept {
  cache.Unqueue(*slot);
  cache.AddFree(slot);
}

RkBitSlot& LoadAllocBDP(RkBitMidNode& node, int32_t index) {
  while (RkBitSlot* victim = cache.Victim()) Evict(*victim, node.Top->Storage);
  RkBitPageEntry& entry = node.Entries[index];
  BitSlotPtr slot = cache.Take(node, index);
  // If the read raises, the local pointer gives the slot back and the entry is left without one.
  ReadStoredPage(*node.Top, entry, slot->Page);
  entry.Slot = std::move(slot);
  return *entry.Slot;
}

void RkReleaseBitSlot(RkBitSlot& slot) {
  RkBitPageEntry& entry = slot.Owner->Entries[slot.EntryIndex];
  if (slot.Dirty) WriteBack(slot, entry);
  entry.Slot.reset();
}

void RkCreateBitPageCache(int32_t slot_count) { cache.Create(slot_count); }

void RkFreeBitPageCache() { cache.Free(); }

}  // namespace rkdb
