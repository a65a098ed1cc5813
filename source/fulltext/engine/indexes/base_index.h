#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_file.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "fulltext/engine/indexes/index_values.h"
#include "fulltext/engine/indexes/locking_index.h"

namespace rkdb {

class TAbstractBase;

// Gives the record whose key stands for another's; a negative number for none.
using TRecordMap = std::function<int32_t(int32_t rec)>;

// An index that a record base keeps up to date. Its object id is the id of its field.
// Records are passed in their memory form; an empty one stands for no record.
class TAbstractBaseIndex : public TAbstractLockingIndex {
 public:
  static constexpr int32_t kOrderDescending = 0x80;

  using TAbstractLockingIndex::TAbstractLockingIndex;

  // How the base reports a change. A locked index takes note of a record's first change only, and
  // of that only what the record held before. A dropped or invalid one ignores it. While bulk
  // loading, a field index takes only the new values, and a counted index both records.
  void ChangeValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                    TIndexValues new_values);
  void ChangeRecord(int32_t rec, ByteView old_record, ByteView new_record);

  // Raise what the two above would refuse before they change anything, as far as the index can
  // tell from the change itself, and change nothing. A base asks every index that a change reaches
  // before it feeds any, so that such a refusal leaves all of them as they were.
  void CheckChangeValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                         TIndexValues new_values) const;
  void CheckChangeRecord(int32_t rec, ByteView old_record, ByteView new_record) const;

  // The numbers of `records` in the order of the index. Not every index has one.
  virtual Ref<IRkDataFile> OrderRecords(const Ref<IRkBitArray>& records, int32_t mode,
                                        const TRecordMap& record_map);

  // The old values leave the index and the new ones enter it, whatever the lock state.
  virtual void UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                            TIndexValues new_values) = 0;

  // The same for a counted index, which computes the values itself. It may pass them to
  // `ChangeValues`: a locked index marks the record as changed only afterwards.
  virtual void UpdateRecord(int32_t rec, ByteView old_record, ByteView new_record);

  // The next index of the same chain; null after the last.
  TAbstractBaseIndex* Next() const { return next_; }

  // Raises when the index is not linked, or has outlived its base.
  TAbstractBase& Base() const;

 protected:
  // What `UpdateValues` and `UpdateRecord` would refuse at the outset. An index without a record
  // update refuses every record.
  virtual void CheckUpdateValues(int32_t /*rec*/, uint8_t /*field_type*/,
                                 TIndexValues /*old_values*/, TIndexValues /*new_values*/) const {}
  virtual void CheckUpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) const;

 private:
  friend class TAbstractBase;

  bool IsFirstLockedChange(int32_t rec) const;

  // The old and new part of a change that the lock state passes on to an update; none when it
  // passes on nothing. `first_locked` is what `IsFirstLockedChange` says of the record.
  template <class Part>
  std::optional<std::pair<Part, Part>> PassedOn(bool first_locked, Part old_part,
                                                Part new_part) const;

  TAbstractBaseIndex* next_ = nullptr;
  TAbstractBase* base_ = nullptr;
};

}  // namespace rkdb
