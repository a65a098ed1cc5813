// What a walk over a record page finds out, kept for the pages in recent use so that adding,
// deleting and reading in order need not walk again.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "storage/packets/packet_id.h"
#include "storage/packets/record_page.h"

namespace rkdb {

// The records of one page by slot. It stays true as long as the list changes only through it.
class RecordIndex {
 public:
  void Build(RecordPage page);

  // The bytes that the records take.
  int32_t used() const { return used_; }

  // The lowest slot that a new record may have; nothing when all 2035 are taken.
  std::optional<int32_t> FreeSlot() const;

  // Empty when the page has no record in `slot`.
  ByteSpan Find(RecordPage page, int32_t slot) const;

  // Appends a record in a free slot and returns the room for its packet.
  ByteSpan Add(RecordPage page, int32_t slot, int32_t size);

  // The page must have a record in `slot`.
  void Remove(RecordPage page, int32_t slot);

 private:
  static constexpr int32_t kWordBits = 64;

  static uint64_t BitOf(int32_t slot) { return uint64_t{1} << (slot % kWordBits); }
  bool Has(int32_t slot) const { return (taken_[slot / kWordBits] & BitOf(slot)) != 0; }
  void Enter(const RkPacketRecord& record);

  int32_t used_ = 0;
  int32_t slot_end_ = 0;  // no slot from here on is taken
  std::array<uint64_t, kSlotCodes / kWordBits> taken_{};
  std::array<int16_t, kSlotCodes> offsets_{};  // meaningful for the taken slots only
};

// The indexes of up to 64 pages. Each page has one place, which its number chooses.
class RecordIndexCache {
 public:
  // The index of the page with that number, valid until the next call.
  RecordIndex& IndexOf(int32_t number, RecordPage page);

  // The packet in `slot`, or nothing. A page earns an index only when it is asked for twice running
  // in its place: a read at random is cheaper without.
  ByteSpan Find(int32_t number, RecordPage page, int32_t slot);

  // For a page whose bytes are about to change behind its index.
  void Forget(int32_t number);

 private:
  static constexpr uint32_t kPlaces = 64;
  static constexpr int32_t kNoPage = -1;

  struct Place {
    int32_t indexed = kNoPage;
    int32_t last_walked = kNoPage;
    std::unique_ptr<RecordIndex> index;
  };

  Place& PlaceOf(int32_t number) { return places_[static_cast<uint32_t>(number) % kPlaces]; }

  std::array<Place, kPlaces> places_;
};

}  // namespace rkdb
