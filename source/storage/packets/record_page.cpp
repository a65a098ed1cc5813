#include "storage/packets/record_page.h"

#include <bitset>
#include <utility>

#include "frame/errors.h"

namespace rkdb {

void RaiseDamagedRecordPage() { RaiseMsg("PacketStorage: damaged record page"); }

void RecordPage::Append(const RkPacketRecord& record) {
  RaiseIf(record.end() > kPageSize, "plAddPacketPtr: size violation");
  StoreLE<uint8_t>(bytes_, record.offset, record.slot);
  StoreLE<uint16_t>(bytes_, record.offset + 1,
                    record.size | (record.slot >> kSlotLowBits << kSizeBits));
  EndListAt(record.end());
}

void RecordPage::Remove(const RkPacketRecord& record, int32_t used) {
  if (record.end() > used) RaiseDamagedRecordPage();
  const int32_t rest = used - record.end();
  CopyBytes(bytes_.subspan(record.end(), rest), bytes_.subspan(record.offset));
  EndListAt(record.offset + rest);
}

// No slot of a record is a multiple of 256, whose low byte would end the list: as many slots as
// records may have are all of them.
bool RecordPage::TakesEverySlot() const {
  std::bitset<kSlotCodes> taken;
  for (int32_t offset = 0; !EndsAt(offset);) {
    if (!HasHeaderAt(offset)) return false;
    const RkPacketRecord record = HeaderAt(offset);
    if (record.end() > kPageSize || IsWholePageSlot(record.slot) || taken[record.slot]) {
      return false;
    }
    taken.set(record.slot);
    offset = record.end();
  }
  return std::cmp_equal(taken.count(), kRecordSlots);
}

void RecordPage::EndListAt(int32_t offset) {
  if (offset < kPageSize) bytes_[offset] = std::byte{};
}

}  // namespace rkdb
