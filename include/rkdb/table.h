#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_objects.h>
#include <rkdb/object.h>
#include <rkdb/schema.h>
#include <rkdb/variant.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rkdb {

inline constexpr int32_t kMaxRowId = 0xFFFFFF;

// Row ids run from 1 to `kMaxRowId`. A table raises for any other.
constexpr bool IsValidRowId(uint32_t id) { return id != 0 && id <= kMaxRowId; }

// Hears of each row change after it is stored. An exception from it reaches the caller of the
// change; the row stays stored and indexed, and the later listeners are not called. It may use the
// database in any way, and change that row too.
class IRkDBDataListener : public IRkDBInterface {
 public:
  // `old_data` is null for an insertion and `new_data` for a deletion. `change_count` is the
  // table's running count of changes.
  virtual void OnChange(int32_t row_id, int64_t change_count, const Ref<IRkDBDataObject>& old_data,
                        const Ref<IRkDBDataObject>& new_data) = 0;
};

// A table as it can be read: its schema, and its rows by id.
class IRkDBReadOnlyTable : public IRkDBInterface {
 public:
  // The table's schema.
  virtual Ref<IRkDBStructInfo> GetStructInfo() = 0;

  // A temporary set with the ids of all rows.
  virtual Ref<IRkBitArray> GetExistingRows() = 0;

  // A copy of the stored row; null when there is none.
  virtual Ref<IRkDBDocument> GetDocument(int32_t row_id) = 0;

  // One top-level field, read without building the row. Null when there is no such row, and when
  // the field does not come before every array and group field.
  virtual Variant GetScalarValue(int32_t row_id, int32_t field_index) = 0;
};

// A table that can be changed. Each change is stored at once, and then told to the listeners.
class IRkDBTable : public virtual IRkDBReadOnlyTable {
 public:
  // An empty row to fill and insert.
  virtual Ref<IRkDBGroup> NewGroup() = 0;

  // Stores a new row under the lowest free id and returns that id. A group whose layout is not
  // the table's is refused.
  virtual int32_t Insert(const Ref<IRkDBGroup>& group) = 0;

  // A copy of the stored row, or an empty one with that id. Nothing is stored.
  virtual Ref<IRkDBDocument> GetOrCreateDocument(int32_t row_id) = 0;

  // Stores the document under its id, replacing any row there.
  virtual void Update(const Ref<IRkDBDocument>& document) = 0;

  // Removes a row; false when there was none.
  virtual bool Delete(int32_t row_id) = 0;

  // Reports every row change to `listener` until the table is closed: with the data of one
  // top-level field, or with whole rows when `field_name` is empty.
  virtual void AddListener(std::string_view field_name, const Ref<IRkDBDataListener>& listener) = 0;
};

// Carries row changes between two tables with the same schema and compression.
class IRkDBDataUtils : public virtual IRkInterface {
 public:
  // The update that turns the rows of `old_table` into those of `new_table`; empty when they agree.
  // Raises when the two would store a row differently, by its fields' types or by compression.
  virtual std::string MakeUpdate(const Ref<IRkDBReadOnlyTable>& old_table,
                                 const Ref<IRkDBReadOnlyTable>& new_table) = 0;

  // Replays an update, which must not be empty. When it fails part-way, the rows before the
  // failure stay changed.
  virtual void ApplyUpdate(const Ref<IRkDBTable>& table, std::string_view update) = 0;
};

}  // namespace rkdb
