#include "storage/packets/record_index.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/prefetch.h"

namespace rkdb {
namespace {

// A loop over this many offsets is one vector instruction.
constexpr int32_t kGroupSlots = 8;

constexpr int32_t EndOfGroup(int32_t slot) { return (slot / kGroupSlots + 1) * kGroupSlots; }

}  // namespace

RecordIndex::RecordIndex(RecordPage page) {
  Prefetch(page.bytes());
  std::array<int16_t, kSlotCodes> offsets;
  offsets.fill(kAbsent);
  int32_t last_slot = 0;
  int32_t offset = 0;
  while (!page.EndsAt(offset)) {
    const RkPacketRecord record = page.RecordAt(offset);
    if (offsets[record.slot] != kAbsent) RaiseDamagedRecordPage();
    offsets[record.slot] = static_cast<int16_t>(offset);
    last_slot = std::max(last_slot, record.slot);
    offset = record.end();
  }
  offsets_.assign(offsets.begin(), offsets.begin() + EndOfGroup(last_slot));
  used_ = offset;
}

std::optional<int32_t> RecordIndex::FreeSlot() {
  while (free_from_ % kUnusableSlotStep == 0 || Has(free_from_)) ++free_from_;
  if (free_from_ >= kFirstWholePageSlot) return std::nullopt;
  return free_from_;
}

// Any later record marks an end, and that of the next slot is usually the nearest.
ByteView RecordIndex::Peek(ByteView page, int32_t slot) const {
  if (!Has(slot)) return {};
  const bool next_is_later = Has(slot + 1) && offsets_[slot + 1] > offsets_[slot];
  return page.first(next_is_later ? offsets_[slot + 1] : used_).subspan(offsets_[slot]);
}

void RecordIndex::Remove(RecordPage page, int32_t slot) {
  const int16_t gap = offsets_[slot];
  const RkPacketRecord record = page.RecordAt(gap);
  page.Remove(record, used_);
  const auto length = static_cast<int16_t>(record.end() - gap);
  for (size_t first = 0; first < offsets_.size(); first += kGroupSlots) {
    for (int16_t& offset : std::span(offsets_).subspan(first).first<kGroupSlots>()) {
      offset = static_cast<int16_t>(offset - (offset > gap ? length : 0));
    }
  }
  offsets_[slot] = kAbsent;
  used_ -= length;
  free_from_ = std::min(free_from_, slot);
}

ByteSpan RecordIndex::Add(RecordPage page, int32_t slot, int32_t size) {
  if (slot >= std::ssize(offsets_)) offsets_.resize(EndOfGroup(slot), kAbsent);
  const RkPacketRecord record{.slot = slot, .offset = used_, .size = size};
  page.Append(record);
  offsets_[slot] = static_cast<int16_t>(record.offset);
  used_ = record.end();
  return page.PacketOf(record);
}

ByteSpan RecordIndexCache::Add(RecordIndex& index, RecordPage page, int32_t slot, int32_t size) {
  const int64_t bytes_before = index.HeapBytes();
  const ByteSpan packet = index.Add(page, slot, size);
  heap_bytes_ += index.HeapBytes() - bytes_before;
  return packet;
}

void RecordIndexCache::Forget(int32_t number) {
  if (!Has(number)) return;
  heap_bytes_ -= indexes_[number]->HeapBytes();
  indexes_[number].reset();
}

RecordIndex& RecordIndexCache::Build(int32_t number, RecordPage page) {
  if (heap_bytes_ > kMaxHeapBytes) *this = {};
  if (number >= std::ssize(indexes_)) indexes_.resize(number + 1);
  RecordIndex& index = indexes_[number].emplace(page);
  heap_bytes_ += index.HeapBytes();
  return index;
}

}  // namespace rkdb
