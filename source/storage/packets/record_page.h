#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "storage/packets/packet_id.h"
#include "storage/pages/page_storage.h"

namespace rkdb {

// A record's header: the low byte of its slot, which is never 0, then 13 bits of size under the
// slot's three high bits.
inline constexpr int32_t kRecordHeaderSize = 3;

// Where one small packet lies in its page.
struct RkPacketRecord {
  int32_t slot;
  int32_t offset;  // of the header
  int32_t size;    // of the packet

  int32_t end() const { return offset + kRecordHeaderSize + size; }
};

[[noreturn]] void RaiseDamagedRecordPage();

// A data page seen as a list of small packets: records back to back, ended by a zero byte unless
// they fill the page. It only borrows the bytes; the caller keeps the page locked. Whatever meets
// a record that runs off the page raises.
class RecordPage {
 public:
  explicit RecordPage(ByteSpan bytes) : bytes_(bytes) {}

  ByteView bytes() const { return bytes_; }

  // Whether the list ends at `offset`, the start of the page or the end of a record.
  bool EndsAt(int32_t offset) const { return offset == kPageSize || bytes_[offset] == std::byte{}; }

  RkPacketRecord RecordAt(int32_t offset) const {
    if (!HasHeaderAt(offset)) RaiseDamagedRecordPage();
    const RkPacketRecord record = HeaderAt(offset);
    if (record.end() > kPageSize) RaiseDamagedRecordPage();
    return record;
  }

  // Whether the page reads as a sound list of records in all the slots that records may have. Such
  // a page has room for no other record, whatever its bytes in use. A whole page reads so only when
  // its bytes are those of such a list.
  bool TakesEverySlot() const;

  ByteSpan PacketOf(const RkPacketRecord& record) const {
    return bytes_.subspan(record.offset + kRecordHeaderSize, record.size);
  }

  // Makes `record`, which starts at the end of the list, its last. Raises when it does not fit.
  void Append(const RkPacketRecord& record);

  // Moves the rest of a list of `used` bytes down over `record`.
  void Remove(const RkPacketRecord& record, int32_t used);

  // Makes the list empty, whatever the page held.
  void Clear() { EndListAt(0); }

 private:
  static constexpr int32_t kSizeBits = 13;
  static constexpr int32_t kSlotLowBits = 8;

  static bool HasHeaderAt(int32_t offset) { return offset <= kPageSize - kRecordHeaderSize; }

  // The record whose header is at `offset`, which may run off the page.
  RkPacketRecord HeaderAt(int32_t offset) const {
    const int32_t size_slot_high = LoadLE<uint16_t>(bytes_, offset + 1);
    return {.slot = LoadLE<uint8_t>(bytes_, offset) | (size_slot_high >> kSizeBits << kSlotLowBits),
            .offset = offset,
            .size = size_slot_high & ((1 << kSizeBits) - 1)};
  }

  void EndListAt(int32_t offset);

  ByteSpan bytes_;
};

}  // namespace rkdb
