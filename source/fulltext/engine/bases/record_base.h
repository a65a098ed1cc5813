#pragma once

#include <rkdb/bit_array.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fulltext/engine/bases/index_creator.h"
#include "fulltext/engine/objects/abstract_base.h"
#include "fulltext/engine/objects/bit_id.h"
#include "fulltext/engine/objects/qel_registry.h"
#include "fulltext/engine/objects/virtual_file.h"
#include "fulltext/engine/records/record_layout.h"

namespace rkdb {

class ListedPackets;
class ValueCollector;

// A table of records of one layout, each stored as one packet.
//
// The directory gives the packet of each number. Every number from 1 to the directory's end is
// either used or free; `AppendRecord` takes the lowest free one, and the directory never shrinks.
//
// A record that cannot be packed, or that an index can tell at the outset that it refuses, is
// refused before anything changes. When a change fails half-way, the record stays as it was, and
// every index that may hold a part of the change becomes invalid, for the next rebuild to fill.
class TAbstractBaseV01 : public TAbstractBase {
 public:
  static constexpr uint8_t kQelClassID = 11;
  static constexpr std::string_view kClassName = "TAbstractBaseV01";
  static constexpr size_t kMaxPackedSize = 8192;

  using TAbstractBase::TAbstractBase;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  // The layout is not stored: the owner sets the same one at each opening. Until then `Layout`
  // raises, and so does whatever reads or writes a record.
  void SetLayout(TObjType layout) { layout_ = std::move(layout); }
  const TObjType& Layout() const;

  // A missing record reads as zeros, unless a callback is given.
  bool ReadRecord(int32_t rec, ByteSpan buffer, const TObjFieldCallback& on_field) override;
  void StoreRecord(int32_t rec, ByteSpan record) override;
  int32_t AppendRecord(ByteSpan record) override;
  void DeleteRecord(int32_t rec) override;
  void DeleteRecords(const Ref<IRkBitArray>& records) override;
  Ref<IRkBitArray> GetRecords() override;
  ByteView GetFieldInt(uint8_t field_id, uint8_t element, int32_t rec, ByteSpan buffer) override;
  bool VisitRecord(uint8_t field_id, int32_t rec, ByteSpan value,
                   const TCountValEvent& callback) override;
  std::string GetFieldString(int32_t rec, int32_t field_id) override;

  // An index whose rebuild is stopped, or fails on a record, stays invalid.
  void Reindex(const TPercentCallBack& progress) override;
  void ReindexRecords(TAbstractBaseIndex& index, const Ref<IRkBitArray>& records) override;

  // The index of exactly that class on a field. A missing one is made, empty, in that container;
  // with `no_create`, or in a read-only base, the result is null instead.
  Ref<TAbstractBaseIndex> GetIndex(uint8_t field_id, uint8_t container_no,
                                   const TQelClass& index_class, bool no_create);

  template <class T>
  Ref<T> GetIndex(uint8_t field_id, uint8_t container_no) {
    return Ref<T>(static_cast<T*>(GetIndex(field_id, container_no, kQelClass<T>, false).Get()));
  }

  TIndexCreator& Creator() { return creator_; }

 protected:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;

  // Writes the record's packet over `id` when its size stays, and else beside it, and returns its
  // ID; 0 for empty data. The old packet is the caller's to delete.
  virtual int32_t WriteRecordPacket(int32_t rec, int32_t id, ByteView data);

 private:
  using PackedBuffer = std::array<std::byte, kMaxPackedSize>;
  using Indexes = std::span<const Ref<TAbstractBaseIndex>>;

  std::vector<std::byte> NewRecordBuffer() const;
  ByteView ReadPacked(int32_t packet_id, PackedBuffer& buffer) const;
  int32_t DirectoryEnd() const;
  void SetDirectoryEntry(int32_t rec, int32_t old_id, int32_t packet_id);
  void DropPacket(int32_t id) noexcept;

  void FeedAsNew(Indexes indexes, int32_t rec);
  bool FeedAllRecords(Indexes indexes, const TPercentCallBack& progress);
  TAbstractBaseIndex* FindIndex(uint8_t field_id, const TQelClass& index_class) const;

  std::vector<TQelObject*> Children() const;
  void LoadChild(const TQelObjectRef& reference, ListedPackets& listed);

  Ref<VirtualFile> directory_;
  Ref<VirtualFile> aux_file_;  // kept, but read by nothing
  Ref<VirtualFile> child_list_;
  Ref<BitID> free_records_;
  Ref<BitID> used_records_;
  TIndexCreator creator_{*this};
  std::optional<TObjType> layout_;
};

}  // namespace rkdb
