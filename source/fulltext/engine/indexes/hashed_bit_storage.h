#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fulltext/engine/indexes/bit_storage.h"
#include "fulltext/engine/objects/virtual_file.h"

namespace rkdb {

// For sparse keys: a sorted list of keys whose sets all stay open. A key stays in the list once
// it was changed, even with an empty set. More than 65535 keys cannot be saved or copied.
class TBitStorageHashe final : public TAbstractBitStorage {
 public:
  static constexpr uint8_t kQelClassID = 42;
  static constexpr std::string_view kClassName = "TBitStorageHashe";

  using TAbstractBitStorage::TAbstractBitStorage;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  Ref<IRkBitArray> GetKeys() override;
  bool HasKey(int32_t key) override { return Find(key) != nullptr; }
  void CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) override;
  void CombineFrom(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) override;
  void ApplyDelta(int32_t key, const BitID& removed, const BitID& added) override;
  void SetBit(int32_t key, int32_t bit, bool value) override;
  bool GetBit(int32_t key, int32_t bit) override;
  Ref<BitID> FindLoadedSet(int32_t key) override;

  // Adds `numbers`, none of them negative, to the key's set. They wait in memory, up to a bound,
  // until the set is needed: an index that is filled, asked a few words and discarded never builds
  // most of its sets.
  void AddNumbers(int32_t key, std::span<const int32_t> numbers);

  // Raises when there are too many keys to be stored.
  void CheckStorable() const;

 private:
  // The key's members are those of `set`, which is null until it is needed, and `waiting`.
  struct Entry {
    int32_t key;
    Ref<BitID> set;
    std::vector<int32_t> waiting;
  };

  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;

  bool Locate(int32_t key, size_t& index) const;
  Entry* Find(int32_t key);
  Entry& EntryToChange(int32_t key);
  BitID& SetOf(Entry& entry);

  template <class CellOf>
  std::string StoredForm(CellOf cell_of);

  Ref<VirtualFile> store_;
  std::vector<Entry> entries_;  // by ascending key
  size_t waiting_count_ = 0;
};

}  // namespace rkdb
