#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "storage/bitsets/bit_nodes.h"
#include "storage/objects/persist_object.h"

namespace rkdb {

// A bit array as a byte string, for a remote peer. Reached by `QueryInterface(kIID)`.
class IRkBitArrayStream : public virtual IInterface {
 public:
  // {99F71A22-C870-4331-9C53-3FACF141C166}
  static constexpr Guid kIID{{0x22, 0x1A, 0xF7, 0x99, 0x70, 0xC8, 0x31, 0x43, 0x9C, 0x53, 0x3F,
                              0xAC, 0xF1, 0x41, 0xC1, 0x66}};

  virtual std::string SaveToString() = 0;

  // Replaces the content. Bytes that are not exactly one sound array raise and change nothing.
  virtual void LoadFromString(std::string_view data) = 0;
};

// The stored set of numbers. Its ID is 0 when it is empty, the sign bit and the number when it has
// one member, and otherwise a packet's. Every operation holds the global lock.
//
// Changed pages reach the container whenever the cache evicts them, so a stored array that was
// changed must be saved before it is dropped. Reading never changes the container.
class RkPersistBitArray final : public RkPersistObject,
                                public IRkBitArray,
                                public IRkBitArrayStream {
 public:
  static constexpr uint8_t kClassID = 2;
  static constexpr std::string_view kClassName = "RkPersistBitArray";

  using RkPersistObject::RkPersistObject;

  void* QueryInterface(const Guid& id) override;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreInstanceTo(const Ref<IRkPacketStorage>& target) override;

  int32_t Count() override;
  void Clear() override;
  bool PopFirst(int32_t& bit) override;
  Ref<IRkBitArray> Clone() override;
  void SetRange(int32_t from_bit, int32_t to_bit, bool value) override;
  Ref<IRkBitArray> Combine(const Ref<IRkBitArray>& other, RkBitOp op) override;
  Ref<IRkDataFile> ToDataFile() override;
  Ref<IRkBitArray> Remap(const Ref<IRkDataFile>& map, const TPercentCallBack& callback) override;
  bool GetBit(int32_t bit) override;
  void SetBit(int32_t bit, bool value) override;
  uint16_t GetSomeBits(int32_t* buffer, uint16_t max_count) override;
  int32_t First() override;

  std::string SaveToString() override;
  void LoadFromString(std::string_view data) override;

  // Many `SetBit`s in order, at a fraction of their cost: n sets bit n, and ~n clears it.
  void PutBits(std::span<const int32_t> changes);

  // `Combine` with the array that is stored under `id`, without the cost of an object for it.
  void CombineStored(IRkPacketStorage& storage, int32_t id, RkBitOp op);

 private:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;

  RkBitTopNode root_{*Storage()};
};

// A new, empty array in the temporary storage. Dropped unsaved, it leaves nothing behind.
Ref<RkPersistBitArray> RkAllocTemporaryBitArray();

}  // namespace rkdb
