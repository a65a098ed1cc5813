#pragma once

#include <rkdb/bit_array.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fulltext/engine/indexes/base_index.h"
#include "fulltext/engine/objects/abstract_memo.h"
#include "fulltext/engine/objects/qel_object.h"
#include "fulltext/engine/records/field_descriptor.h"

namespace rkdb {

// A table of numbered records, with the indexes and memo handlers that are linked to it.
//
// The base owns what is linked. The chains are plain pointers that linking and unlinking keep
// true. What is still linked when the base ends loses its base and refuses changes.
class TAbstractBase : public TQelObject {
 public:
  // Indexes from this id on are countable: fed whole records instead of the values of a field.
  static constexpr uint8_t kFirstCountableId = 128;

  using TQelObject::TQelObject;

  // `record` and `buffer` hold one record in its memory form.
  virtual bool ReadRecord(int32_t rec, ByteSpan buffer, const TObjFieldCallback& on_field) = 0;

  // An empty `record` deletes; any other is left holding exactly what was stored.
  virtual void StoreRecord(int32_t rec, ByteSpan record) = 0;
  virtual int32_t AppendRecord(ByteSpan record) = 0;

  virtual void DeleteRecord(int32_t rec) = 0;
  virtual void DeleteRecords(const Ref<IRkBitArray>& records) = 0;
  virtual Ref<IRkBitArray> GetRecords() = 0;

  // Rebuilds the invalid indexes from all records.
  virtual void Reindex(const TPercentCallBack& progress) = 0;

  // Reads the record into `buffer` and returns the bytes of one element; none when it is missing.
  virtual ByteView GetFieldInt(uint8_t field_id, uint8_t element, int32_t rec, ByteSpan buffer) = 0;

  // What `callback` answers for the record; false when there is no such record.
  virtual bool VisitRecord(uint8_t field_id, int32_t rec, ByteSpan value,
                           const TCountValEvent& callback) = 0;

  // The first short string of that field, or of any field for -1.
  virtual std::string GetFieldString(int32_t rec, int32_t field_id) = 0;

  // Feeds `records` to one index as if they were new.
  virtual void ReindexRecords(TAbstractBaseIndex& index, const Ref<IRkBitArray>& records) = 0;

  // The newest index on a field, from which `Next` leads to the others. Chain 0 also holds the
  // countable indexes; under its own id a countable index stands alone, whatever its `Next`.
  TAbstractBaseIndex* IndexChain(uint8_t field_id) const { return indexes_[field_id]; }

  // In the order of linking.
  const std::vector<Ref<TAbstractBaseIndex>>& AllIndexes() const { return all_indexes_; }

  // Id 0 gives the newest handler, from which `NextMemo` leads to all others.
  TAbstractMemo* GetMemoHandler(uint8_t field_id) const { return memos_[field_id]; }

  void LinkIndex(const Ref<TAbstractBaseIndex>& index);
  void UnlinkIndex(TAbstractBaseIndex& index);
  void LinkMemo(const Ref<TAbstractMemo>& memo);
  void UnlinkMemo(TAbstractMemo& memo);

  // Asks every index for that state. Going back to `lsActive` rebuilds those that end up invalid.
  void SetIndexesLockState(TIndexLockState state, const TPercentCallBack& progress);

  // For log lines.
  std::string Name;

 protected:
  ~TAbstractBase() override;

 private:
  std::array<TAbstractBaseIndex*, 256> indexes_{};
  std::array<TAbstractMemo*, 256> memos_{};
  std::vector<Ref<TAbstractBaseIndex>> all_indexes_;
  std::vector<Ref<TAbstractMemo>> all_memos_;
};

}  // namespace rkdb
