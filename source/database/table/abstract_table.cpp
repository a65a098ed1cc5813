/*
 * Reads the rows of a table and converts them between data objects and the packed row format, with
 * the host's compressor in between when the table is compressed. Whole rows and single values are
 * both read through `ViewPackedRecord`, which lends the packed bytes to a callback, while
 * `ReadPackedRecord` fills a record for the caller. The static pair `BinaryRecPack` and
 * `BinaryRecUnpack` knows nothing of compression. A compressed table needs `SetRowCompression`
 * before its first row is read or packed.
 */
#include "database/table/abstract_table.h"

#include "database/data/host_data.h"
#include "database/data/row_format.h"
#include "frame/errors.h"
#include "platform/guid.h"

namespace rkdb {

RkAbstractPersistTable::RkAbstractPersistTable(Ref<IRkPacketStorage> storage, bool compressed,
                                               Ref<RkPersistStructInfo> struct_info,
                                               std::string_view name)
    : RkPersistObjectByAction(std::move(storage), kCreateNew),
      struct_info_(std::move(struct_info)),
      name_(name),
      table_guid_(CreateGuid()),
      compressed_(compressed) {
  struct_info_->SetOwner(this);
}

void RkAbstractPersistTable::AfterConstruction() {
  RkPersistObjectByAction::AfterConstruction();
  // Only a new table is measured. This waits until construction is over because a virtual call
  // made in the base constructor would not reach the overrides of a derived class.
  if (State() != osNew) return;
  struct_info_->CheckStoredSizes();
  CheckStoredSize();
}

// The order of these calls is the stored layout, for loading and saving alike, so moving one makes
// existing tables unreadable. The compressor is not stored and has to be set again after a load.
void RkAbstractPersistTable::OnPersistAction(RkPersistAction& action) {
  action.PersistString(name_);
  action.PersistValue(table_guid_);
  action.PersistChild(struct_info_);
  action.PersistChild(rec_storage_);
  action.PersistValue(compressed_);
}

// Lends the row to `use` in the row format, straight from its packet where that is possible.
template <class Use>
bool RkAbstractPersistTable::ViewPackedRecord(int32_t row_id, Use&& use, RkRowAccess access) {
  // The bytes may lie in the packet itself, so `use` must not keep the view after it returns.
  if (!compressed_) return rec_storage_->ViewRecord(row_id, use, access);
  const Ref<RkAbstractPersistTable> self(this);  // the compressor may release the table
  RkDBBinaryRec rec;
  if (!ReadPackedRecord(row_id, rec, access)) return false;
  use(AsBytes(rec.Data));
  return true;
}

Ref<RkDBGroupImpl> RkAbstractPersistTable::ReadRow(int32_t row_id, RkRowAccess access) {
  Ref<RkDBGroupImpl> row;
  ViewPackedRecord(
      row_id,
      [&](ByteView bytes) {
        row = NewRow();
        UnpackGroup(bytes, *row);
      },
      access);
  // Still null when there is no such row, since the callback was then not called.
  return row;
}

Ref<IRkDBDocument> RkAbstractPersistTable::GetDocument(int32_t row_id) {
  Ref<RkDBGroupImpl> row = ReadRow(row_id);
  if (!row) return nullptr;
  return MakeRef<RkDBDocumentImpl>(row_id, std::move(row));
}

Variant RkAbstractPersistTable::GetScalarValue(int32_t row_id, int32_t field_index) {
  Variant result = Variant::Null();
  ViewPackedRecord(row_id, [&](ByteView bytes) {
    ByteCursor source(bytes);
    int32_t index = 0;
    // The packed values are read in sequence, so the earlier fields must be unpacked just to move
    // the cursor: for field 2, fields 0 and 1 are decoded and dropped. The walk ends at the first
    // field that is no plain value, and the result stays Null even if the wanted field lies behind
    // it. An index out of range and a missing row give Null too.
    for (const RkDBFieldInfoInternal& field : struct_info_->Fields()) {
      if (KindOf(field.Info) != dkValue) return;
      RkDBValueImpl value(field.Info.FieldType);
      UnpackValue(source, value);
      if (index++ != field_index) continue;
      result = value.GetValue();
      return;
    }
  });
  return result;
}

Ref<IRkDBDataObject> RkAbstractPersistTable::GetRowData(int32_t row_id,
                                                        std::string_view field_name) {
  Ref<RkDBGroupImpl> row = ReadRow(row_id);
  if (!row || field_name.empty()) return row;
  return row->GetItemByName(field_name);
}

bool RkAbstractPersistTable::ReadPackedRecord(int32_t row_id, RkDBBinaryRec& rec,
                                              RkRowAccess access) {
  if (!rec_storage_->ReadRecord(row_id, rec, access)) return false;
  if (compressed_) rec = ConvertRow(rec, false);
  return true;
}

RkDBBinaryRec RkAbstractPersistTable::BinaryRecPack(const Ref<IRkDBDataObject>& data) {
  return {PackData(data)};
}

void RkAbstractPersistTable::BinaryRecUnpack(const RkDBBinaryRec& rec,
                                             const Ref<IRkDBGroup>& group) {
  // A group of the library's own is filled directly. For a host's group the row is first unpacked
  // into a temporary one with the same structure and then copied over, so bytes that fail to
  // unpack leave the host's group untouched.
  if (auto* own = TryInstanceAs<RkDBGroupImpl>(Present(group))) {
    return UnpackGroup(AsBytes(rec.Data), *own);
  }
  const auto content = MakeRef<RkDBGroupImpl>(group->GetStructInfo());
  UnpackGroup(AsBytes(rec.Data), *content);
  CopyGroup(*content, *group, content->Schema());
}

RkDBBinaryRec RkAbstractPersistTable::PackRecord(const Ref<IRkDBGroup>& group) {
  // Packed against the table's own schema first and compressed after that; `UnpackRecord` undoes
  // the two steps in reverse.
  RkDBBinaryRec rec{PackRow(group, *struct_info_)};
  if (compressed_) rec = ConvertRow(rec, true);
  return rec;
}

void RkAbstractPersistTable::UnpackRecord(const RkDBBinaryRec& rec, const Ref<IRkDBGroup>& group) {
  if (compressed_) return BinaryRecUnpack(ConvertRow(rec, false), group);
  BinaryRecUnpack(rec, group);
}

RkDBBinaryRec RkAbstractPersistTable::ConvertRow(const RkDBBinaryRec& rec, bool compress) {
  // Holds for both directions, so a compressed table without a compressor cannot pack a row in
  // plain form either.
  RaiseIf(!row_compression_, "Cannot read compressed record");
  return {row_compression_->ConvertRow(rec.Data, compress)};
}

}  // namespace rkdb
