#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "fulltext/engine/objects/qel_object.h"
#include "storage/bitsets/persist_bit_array.h"

namespace rkdb {

// A bit array as an object of the older engine: a stored set of record numbers.
class BitID final : public TQelObject {
 public:
  static constexpr uint8_t kQelClassID = 61;
  static constexpr std::string_view kClassName = "_BitID";

  using TQelObject::TQelObject;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  // The wrapped array. It is a part of this object: once that is gone it refuses changes, and is
  // empty unless it was saved. Hand out a `Clone` to whoever may hold on for longer.
  const Ref<IRkBitArray>& Bits() const { return bits_; }

  int32_t Count() const { return bits_->Count(); }
  static int32_t SafeCount(const Ref<BitID>& set) { return set ? set->Count() : 0; }
  bool GetBit(int32_t bit) const { return bits_->GetBit(bit); }
  void SetBit(int32_t bit, bool value) { bits_->SetBit(bit, value); }
  bool PopFirst(int32_t& bit) { return bits_->PopFirst(bit); }

  // Adds many numbers, none of them negative, for less than one `SetBit` each.
  void Include(std::span<const int32_t> numbers) { Array().PutBits(numbers); }

  // Returns this set.
  BitID& Combine(const BitID& other, RkBitOp op);

 private:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;

  RkPersistBitArray& Array() const;

  Ref<IRkBitArray> bits_;
};

}  // namespace rkdb
