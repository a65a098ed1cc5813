/*
 * Declares a bit storage that finds the set of a key by direct position in a cell file, without a
 * search. Since `ChangeSet` saves a set before it returns, the cell file is the only part held
 * open between calls.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "fulltext/engine/indexes/bit_storage.h"
#include "fulltext/engine/objects/virtual_file.h"

namespace rkdb {

// For dense keys, taken modulo 2^24: a file with one cell for each key. A set is open only while
// an operation works on it.
class TBitStorageLinear final : public TAbstractBitStorage {
 public:
  static constexpr uint8_t kQelClassID = 41;
  static constexpr std::string_view kClassName = "TBitStorageLinear";
  // Keys that differ only above bit 23 share a cell: 0x01000005 and 5 both use cell 5, and -1 uses
  // cell 0xFFFFFF.
  static constexpr int32_t kKeyMask = 0xFFFFFF;

  using TAbstractBitStorage::TAbstractBitStorage;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  Ref<IRkBitArray> GetKeys() override;
  bool HasKey(int32_t key) override { return CellOf(key) != 0; }
  void CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) override;
  void CombineFrom(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) override;
  void ApplyDelta(int32_t key, const BitID& removed, const BitID& added) override;
  void SetBit(int32_t key, int32_t bit, bool value) override;
  bool GetBit(int32_t key, int32_t bit) override;
  // No set stays open between operations, so there is never a loaded one to hand out.
  Ref<BitID> FindLoadedSet(int32_t /*key*/) override { return nullptr; }

 private:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;

  int32_t CellOf(int32_t key) const { return cells_->ReadInt(key & kKeyMask); }

  // Defined in the .cpp file, so it can be instantiated only there.
  template <class Change>
  void ChangeSet(int32_t key, Change change);

  Ref<VirtualFile> cells_;
};

}  // namespace rkdb
