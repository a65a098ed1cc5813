#include "storage/packets/record_index.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>

namespace rkdb {
namespace {

// The low byte of a multiple of this would read as the end of the list.
constexpr int32_t kUnusableSlotStep = 256;

}  // namespace

void RecordIndex::Build(RecordPage page) {
  used_ = 0;
  slot_end_ = 0;
  taken_.fill(0);
  page.Prefetch();
  for (int32_t offset = 0; !page.EndsAt(offset);) {
    const RkPacketRecord record = page.RecordAt(offset);
    if (Has(record.slot)) RaiseDamagedRecordPage();
    Enter(record);
    offset = record.end();
  }
}

std::optional<int32_t> RecordIndex::FreeSlot() const {
  for (int32_t first = 0; first < kSlotCodes; first += kWordBits) {
    const uint64_t unusable = first % kUnusableSlotStep == 0 ? BitOf(first) : 0;
    const int32_t slot = first + std::countr_one(taken_[first / kWordBits] | unusable);
    if (slot < std::min(first + kWordBits, kFirstWholePageSlot)) return slot;
  }
  return std::nullopt;
}

ByteSpan RecordIndex::Find(RecordPage page, int32_t slot) const {
  return Has(slot) ? page.PacketOf(page.RecordAt(offsets_[slot])) : ByteSpan();
}

ByteSpan RecordIndex::Add(RecordPage page, int32_t slot, int32_t size) {
  const RkPacketRecord record{.slot = slot, .offset = used_, .size = size};
  page.Append(record);
  Enter(record);
  return page.PacketOf(record);
}

void RecordIndex::Remove(RecordPage page, int32_t slot) {
  const int16_t gap = offsets_[slot];
  const RkPacketRecord record = page.RecordAt(gap);
  page.Remove(record, used_);
  const auto length = static_cast<int16_t>(record.end() - gap);
  for (int16_t& offset : std::span(offsets_).first(slot_end_)) {
    offset = static_cast<int16_t>(offset > gap ? offset - length : offset);
  }
  taken_[slot / kWordBits] &= ~BitOf(slot);
  used_ -= length;
}

inline void RecordIndex::Enter(const RkPacketRecord& record) {
  taken_[record.slot / kWordBits] |= BitOf(record.slot);
  offsets_[record.slot] = static_cast<int16_t>(record.offset);
  slot_end_ = std::max(slot_end_, record.slot + 1);
  used_ = record.end();
}

RecordIndex& RecordIndexCache::IndexOf(int32_t number, RecordPage page) {
  Place& place = PlaceOf(number);
  if (place.indexed != number) {
    if (!place.index) place.index = std::make_unique<RecordIndex>();
    place.indexed = kNoPage;  // a damaged page leaves the index half built
    place.index->Build(page);
    place.indexed = number;
  }
  return *place.index;
}

ByteSpan RecordIndexCache::Find(int32_t number, RecordPage page, int32_t slot) {
  Place& place = PlaceOf(number);
  if (place.indexed != number && std::exchange(place.last_walked, number) != number) {
    page.Prefetch();
    return page.Find(slot);
  }
  return IndexOf(number, page).Find(page, slot);
}

void RecordIndexCache::Forget(int32_t number) {
  Place& place = PlaceOf(number);
  if (place.indexed == number) place.indexed = kNoPage;
}

}  // namespace rkdb
