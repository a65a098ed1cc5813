#include "storage/packets/record_page.h"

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

void RecordPage::EndListAt(int32_t offset) {
  if (offset < kPageSize) bytes_[offset] = std::byte{};
}

}  // namespace rkdb
