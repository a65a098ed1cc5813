// A packet's ID is its page number above an 11-bit slot code. The code is either the slot of a
// record in that page, or says that the packet has the page to itself and how long it is.
#pragma once

#include <cstdint>

#include "storage/pages/page_storage.h"

namespace rkdb {

inline constexpr int32_t kSlotCodes = 2048;
inline constexpr int32_t kMaxContainerPages = 1 << 17;

inline constexpr int32_t kMinWholePageSize = 8189;
inline constexpr int32_t kFirstWholePageSlot = 2043;
inline constexpr int32_t kInvalidSlot = 2047;

// A record's slot lies below the whole-page codes and is no multiple of this, whose low byte would
// read as the end of the list. That leaves 2035 slots to a page.
inline constexpr int32_t kUnusableSlotStep = 256;
inline constexpr int32_t kRecordSlots =
    kFirstWholePageSlot - 1 - (kFirstWholePageSlot - 1) / kUnusableSlotStep;

constexpr int32_t MakePacketID(int32_t page, int32_t slot) { return page * kSlotCodes + slot; }
constexpr int32_t SlotOfPacket(int32_t id) { return id & (kSlotCodes - 1); }
constexpr int32_t PageOfPacket(int32_t id) {
  return static_cast<int32_t>(static_cast<uint32_t>(id) / kSlotCodes % kMaxContainerPages);
}

constexpr bool IsWholePageSlot(int32_t slot) { return slot >= kFirstWholePageSlot; }
constexpr int32_t WholePageSlotFor(int32_t size) {
  return kFirstWholePageSlot + size - kMinWholePageSize;
}
constexpr int32_t WholePageSizeOf(int32_t slot) {
  return kMinWholePageSize + slot - kFirstWholePageSlot;
}

static_assert(WholePageSlotFor(kPageSize) + 1 == kInvalidSlot);

}  // namespace rkdb
