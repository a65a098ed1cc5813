#pragma once

#include <rkdb/callbacks.h>
#include <rkdb/guid.h>
#include <rkdb/table.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "database/data/group.h"
#include "database/data/schema.h"
#include "database/table/row_storage.h"
#include "storage/objects/persist_action.h"

namespace rkdb {

// A schema and its rows: all that a table stores, and the ways to read it.
class RkAbstractPersistTable : public RkPersistObjectByAction, public virtual IRkDBReadOnlyTable {
 public:
  RkAbstractPersistTable(Ref<IRkPacketStorage> storage, int32_t id)
      : RkPersistObjectByAction(std::move(storage), id) {}

  // A new table without rows, which becomes the owner of `struct_info`, a finished schema in the
  // same container. Raises "Stored size too large" when the table or a schema could not be saved.
  RkAbstractPersistTable(Ref<IRkPacketStorage> storage, bool compressed,
                         Ref<RkPersistStructInfo> struct_info, std::string_view name);

  void OnPersistAction(RkPersistAction& action) override;

  Ref<IRkDBStructInfo> GetStructInfo() override { return struct_info_; }
  Ref<IRkBitArray> GetExistingRows() override { return rec_storage_->GetExistingRows(); }
  Ref<IRkDBDocument> GetDocument(int32_t row_id) override;
  Variant GetScalarValue(int32_t row_id, int32_t field_index) override;

  // The row format, for data objects of the library or of the host. Null raises.
  static RkDBBinaryRec BinaryRecPack(const Ref<IRkDBDataObject>& data);
  static void BinaryRecUnpack(const RkDBBinaryRec& rec, const Ref<IRkDBGroup>& group);

  // The same with this table's compression. A group of another layout is refused.
  RkDBBinaryRec PackRecord(const Ref<IRkDBGroup>& group);
  void UnpackRecord(const RkDBBinaryRec& rec, const Ref<IRkDBGroup>& group);

  // A row in the row format, with any compression undone; false when there is none.
  bool ReadPackedRecord(int32_t row_id, RkDBBinaryRec& rec,
                        RkRowAccess access = RkRowAccess::kRead);

  // A top-level field of a row, or the whole row for an empty name; null when there is no row.
  Ref<IRkDBDataObject> GetRowData(int32_t row_id, std::string_view field_name);

  Ref<RkDBGroupImpl> NewRow() const { return MakeRef<RkDBGroupImpl>(struct_info_); }

  int64_t GetChangeCount() const { return rec_storage_->ChangeCount(); }

  const std::string& Name() const { return name_; }
  const Guid& TableGuid() const { return table_guid_; }
  RkPersistStructInfo& StructInfo() const { return *struct_info_; }
  RkPersistRecStorage& RecStorage() const { return *rec_storage_; }

  // Without one, a compressed table can neither read nor write a row.
  void SetRowCompression(Ref<IRkDBClientRowCompression> compression) {
    row_compression_ = std::move(compression);
  }

  // Whether each row goes through the host's compressor, with `ConvertRow`.
  bool IsCompressed() const { return compressed_; }

 protected:
  void AfterConstruction() override;

  // Null when there is no such row.
  Ref<RkDBGroupImpl> ReadRow(int32_t row_id, RkRowAccess access = RkRowAccess::kRead);

  RkDBBinaryRec ConvertRow(const RkDBBinaryRec& rec, bool compress);

 private:
  template <class Use>
  bool ViewPackedRecord(int32_t row_id, Use&& use, RkRowAccess access = RkRowAccess::kRead);

  Ref<RkPersistStructInfo> struct_info_;
  Ref<RkPersistRecStorage> rec_storage_;
  std::string name_;
  Guid table_guid_;
  Ref<IRkDBClientRowCompression> row_compression_;
  bool compressed_ = false;
};

// The library makes none; one that is stored loads as a table that can only be read.
class RkPersistTableDetailed final : public RkAbstractPersistTable {
 public:
  static constexpr uint8_t kClassID = 24;
  static constexpr std::string_view kClassName = "RkPersistTableDetailed";

  using RkAbstractPersistTable::RkAbstractPersistTable;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
};

}  // namespace rkdb
