#include "fulltext/engine/objects/container.h"

#include <algorithm>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "fulltext/engine/objects/bit_id.h"
#include "fulltext/engine/objects/virtual_file.h"
#include "storage/objects/data_file.h"
#include "storage/packets/packet_access.h"

namespace rkdb {

Ref<TAbstractPacketContainer> TContainerTable::GetContainer(uint8_t number) const {
  return Ref(containers_[number]);
}

void TContainerTable::SetContainer(uint8_t number, TAbstractPacketContainer* container) {
  Assert(!container || container->Table().Get() == this);
  containers_[number] = container;
}

void TContainerTable::Remove(const TAbstractPacketContainer& container) {
  std::ranges::replace(containers_, &container, nullptr);
}

TAbstractPacketContainer::TAbstractPacketContainer(uint8_t number, Ref<TContainerTable> table,
                                                   Ref<IRkPacketStorage> storage)
    : table_(std::move(table)), number_(number), storage_(std::move(storage)) {
  RaiseIf(!storage_, "Container has no storage");
  if (number_ == 0) return;
  RaiseFmtIf(!table_, "Container %d has no table", number_);
  table_->SetContainer(number_, this);
}

TAbstractPacketContainer::~TAbstractPacketContainer() {
  if (table_) table_->Remove(*this);
}

int32_t TAbstractPacketContainer::ReadPacket(int32_t id, ByteSpan buffer) const {
  const PacketReader packet(*storage_, id);
  CopyBytes(packet.bytes().first(std::min(packet.bytes().size(), buffer.size())), buffer);
  return Count32(packet.bytes());
}

int32_t TAbstractPacketContainer::ReadPacketZ(int32_t id, ByteSpan buffer) const {
  FillBytes(buffer, 0);
  const int32_t size = id == 0 ? 0 : ReadPacket(id, buffer);
  return size == 0 ? Count32(buffer) : size;
}

Ref<BitID> TAbstractPacketContainer::NewBitID(int32_t id) {
  return MakeRef<BitID>(kNoObjectId, Ref(this), id);
}

Ref<VirtualFile> TAbstractPacketContainer::NewVirtualFile(int32_t id) {
  return MakeRef<VirtualFile>(kNoObjectId, Ref(this), id);
}

Ref<IRkDataFile> TAbstractPacketContainer::NewDataFile(int32_t id) {
  return MakeRef<RkPersistDataFile>(storage_, id);
}

}  // namespace rkdb
