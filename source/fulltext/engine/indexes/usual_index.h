#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fulltext/engine/indexes/base_index.h"
#include "fulltext/engine/indexes/usual_entry.h"
#include "fulltext/engine/objects/virtual_file.h"
#include "fulltext/engine/records/record_layout.h"

namespace rkdb {

// 1 when `a` goes before `b`, -1 when it goes after, 0 when they are equal.
using KeyCompare = int32_t (*)(ByteView a, ByteView b);

// The values of a field in the order of `Compare`, at four bytes each: an entry names a value, and
// its key is read from the record whenever it is needed. So the index must hear of a change while
// the base still holds the old record. It never defers an update.
//
// Entries with equal keys form a group, in which all but the first are marked `SameKey`. A record's
// rank is the position, from 1, of the group of its first value. The ranks are built when records
// are to be ordered, and kept until the next update.
class TUsualIndV01 : public TAbstractBaseIndex {
 public:
  static constexpr uint8_t kQelClassID = 25;
  static constexpr std::string_view kClassName = "TUsualIndV01";
  static constexpr size_t kCountedKeySize = 256;

  enum FindMode : uint8_t { kLastBefore, kFirstAfter };

  // Holds a key that was read, until the next one is.
  struct KeyBuffer {
    std::vector<std::byte> Record = std::vector<std::byte>(ObjTypeMaxRecordSize());
    std::array<std::byte, kCountedKeySize> Counted;
  };

  using TAbstractBaseIndex::TAbstractBaseIndex;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  int32_t EntryCount() const { return entries_->IntCount(); }
  UsualEntry EntryAt(int32_t position) const { return UsualEntry(entries_->ReadInt(position)); }

  // No bytes when there is no such entry, or its value is missing.
  ByteView GetKey(int32_t position, KeyBuffer& buffer);

  // The position of the entry next to those equal to `key`, which may be -1 or `EntryCount`. Also
  // -1 when a key cannot be read, as in an empty index.
  int32_t Find(ByteView key, KeyBuffer& buffer, FindMode mode);

  // By rank, then by number. A record without a rank is the lowest, and one that `record_map` maps
  // to nothing the highest.
  Ref<IRkDataFile> OrderRecords(const Ref<IRkBitArray>& records, int32_t mode,
                                const TRecordMap& record_map) override;

  void UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                    TIndexValues new_values) override;

  // Not stored: the owner assigns it before the first change of a record, or rebuild.
  KeyCompare Compare = nullptr;

 protected:
  void CheckUpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                         TIndexValues new_values) const override;
  void CheckCompareAssigned() const;

  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;

  // A bulk load inserts its entries as they come.
  void BeginBulk() override {}
  void CancelBulk() override {}
  bool EndBulk(const TPercentCallBack& progress) override;

  virtual ByteView KeyReader(UsualEntry entry, KeyBuffer& buffer);

 private:
  struct Addition {
    ByteView key;
    UsualEntry entry;
    int32_t position = 0;
  };

  void CheckIntact(bool intact) const;
  void Remove(ByteView key, UsualEntry entry, KeyBuffer& buffer);
  void Place(std::span<Addition> additions, KeyBuffer& buffer);
  void Insert(std::span<const Addition> additions, KeyBuffer& buffer);
  bool JoinsGroup(const Addition& addition, KeyBuffer& buffer);

  void BuildRanks();
  bool HasOwnRankFile() const { return rank_file_ && rank_file_->Container() == Container(); }

  Ref<VirtualFile> entries_;
  Ref<VirtualFile> rank_file_;  // a temporary one when the index is read-only
};

// A usual index of one key that `CountVal` computes from each record. When the layout has a field
// with the id of the index, that field must hold the key, and spares computing it again.
class TUsualCntV01 final : public TUsualIndV01 {
 public:
  static constexpr uint8_t kQelClassID = 26;
  static constexpr std::string_view kClassName = "TUsualCntV01";

  using TUsualIndV01::TUsualIndV01;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }

  void UpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) override;

  // Not stored, like `Compare`.
  TCountValEvent CountVal;

 protected:
  void CheckUpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) const override;

 private:
  ByteView KeyReader(UsualEntry entry, KeyBuffer& buffer) override;
};

}  // namespace rkdb
