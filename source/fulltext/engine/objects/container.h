// Numbered containers.
//
// Whatever lives in a container holds it by `Ref`, and a container holds its table, so neither is
// ever gone too early. A table only lists its containers: each takes itself off when it ends.
#pragma once

#include <rkdb/data_file.h>
#include <rkdb/object.h>

#include <array>
#include <cstdint>

#include "platform/bytes.h"
#include "storage/packets/packet_storage.h"

namespace rkdb {

class BitID;
class TAbstractPacketContainer;
class VirtualFile;

// The open containers of one database, by number.
class TContainerTable final : public CountedObject {
 public:
  // Null when no container of that number is open.
  Ref<TAbstractPacketContainer> GetContainer(uint8_t number) const;
  void SetContainer(uint8_t number, TAbstractPacketContainer* container);

 private:
  friend class TAbstractPacketContainer;

  void Remove(const TAbstractPacketContainer& container);

  std::array<TAbstractPacketContainer*, 256> containers_{};
};

// A packet storage with the number under which stored references name it.
class TAbstractPacketContainer final : public CountedObject {
 public:
  // Number 0 is listed in no table; any other needs one.
  TAbstractPacketContainer(uint8_t number, Ref<TContainerTable> table,
                           Ref<IRkPacketStorage> storage);

  uint8_t Number() const { return number_; }
  const Ref<TContainerTable>& Table() const { return table_; }
  const Ref<IRkPacketStorage>& Storage() const { return storage_; }

  // Copies as much of the packet as `buffer` takes, and returns the packet's whole size.
  int32_t ReadPacket(int32_t id, ByteSpan buffer) const;

  // The same, but ID 0 and an empty packet read as a `buffer` full of zeros.
  int32_t ReadPacketZ(int32_t id, ByteSpan buffer) const;

  int32_t GetRoot(uint8_t slot) const { return storage_->GetRoot(slot); }
  void SetRoot(uint8_t slot, int32_t id) { storage_->SetRoot(slot, id); }

  // Each opens what is stored under `id`, or makes an empty one for 0.
  Ref<BitID> NewBitID(int32_t id);
  Ref<VirtualFile> NewVirtualFile(int32_t id);
  Ref<IRkDataFile> NewDataFile(int32_t id);

 private:
  ~TAbstractPacketContainer() override;

  Ref<TContainerTable> table_;
  uint8_t number_;
  Ref<IRkPacketStorage> storage_;
};

}  // namespace rkdb
