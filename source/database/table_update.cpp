#include "database/table_update.h"

#include "database/table/table.h"
#include "frame/compact_int.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "platform/cast.h"

namespace rkdb {
namespace {

constexpr uint8_t kUpdateVersion = 1;
constexpr int32_t kEndOfList = 0;
constexpr size_t kSizeWithoutChanges = 3;

void AppendDeletedRows(std::string& update, IRkBitArray& deleted) {
  for (int32_t row_id; deleted.PopFirst(row_id);) AppendCompactInt(update, row_id);
  AppendCompactInt(update, kEndOfList);
}

// Reads rows, each at most once. Together they are no larger than their container, unless a damaged
// directory gives one packet to many of them.
class RowReader {
 public:
  explicit RowReader(RkPersistRecStorage& rows)
      : rows_(rows), bytes_left_(RkContainerSize(*rows.Storage())) {}

  // Empty for no row. The bytes stay until the next call.
  std::string_view Read(int32_t row_id) {
    rows_.ReadRecord(row_id, rec_);
    bytes_left_ -= std::ssize(rec_.Data);
    RaiseIf(bytes_left_ < 0, "The rows of a table are larger than its container");
    return rec_.Data;
  }

 private:
  RkPersistRecStorage& rows_;
  int64_t bytes_left_;
  RkDBBinaryRec rec_;
};

void AppendChangedRows(std::string& update, IRkBitArray& rows, RowReader old_rows,
                       RowReader new_rows) {
  for (int32_t row_id; rows.PopFirst(row_id);) {
    const std::string_view old_bytes = old_rows.Read(row_id);
    const std::string_view new_bytes = new_rows.Read(row_id);
    if (old_bytes == new_bytes) continue;
    AppendCompactInt(update, row_id);
    AppendCompactString(update, new_bytes);
  }
  AppendCompactInt(update, kEndOfList);
}

int32_t ReadRowId(ByteCursor& source) { return static_cast<int32_t>(ReadCompactInt(source)); }

void ProcessTableUpdate2(RkPersistTable& table, ByteCursor source) {
  const auto version = source.Read<uint8_t>();
  RaiseFmtIf(version != kUpdateVersion, "Invalid update format: %d", version);
  for (int32_t row_id; (row_id = ReadRowId(source)) != kEndOfList;) table.Delete(row_id);
  for (int32_t row_id; (row_id = ReadRowId(source)) != kEndOfList;) {
    table.UpdateBinary(row_id, {std::string(ReadCompactString(source))});
  }
  if (!source.AtEnd()) DebugMessage("ProcessTableUpdate2 - stream additional contains data");
}

}  // namespace

std::string RkDBDataUtils_impl::MakeUpdate(const Ref<IRkDBReadOnlyTable>& old_table,
                                           const Ref<IRkDBReadOnlyTable>& new_table) {
  const RkAbstractPersistTable& older = InstanceAs<RkAbstractPersistTable>(old_table);
  const RkAbstractPersistTable& newer = InstanceAs<RkAbstractPersistTable>(new_table);
  // The update carries stored bytes, which mean the same only in a table that packs them alike.
  if (!older.StructInfo().HasLayoutOf(newer.StructInfo()) ||
      older.IsCompressed() != newer.IsCompressed()) {
    RaiseFmt("The tables \"%s\" and \"%s\" differ in layout or compression", older.Name(),
             newer.Name());
  }
  RkPersistRecStorage& old_storage = older.RecStorage();
  RkPersistRecStorage& new_storage = newer.RecStorage();
  const Ref<IRkBitArray> new_rows = new_storage.GetExistingRows();

  std::string update(1, kUpdateVersion);
  AppendDeletedRows(update, *old_storage.GetExistingRows()->Combine(new_rows, boAndNot));
  AppendChangedRows(update, *new_rows, RowReader(old_storage), RowReader(new_storage));
  if (update.size() == kSizeWithoutChanges) update.clear();
  return update;
}

void RkDBDataUtils_impl::ApplyUpdate(const Ref<IRkDBTable>& table, std::string_view update) {
  // A listener may drop the caller's reference between two rows.
  const Ref<RkPersistTable> target(&InstanceAs<RkPersistTable>(table));
  ProcessTableUpdate2(*target, ByteCursor(AsBytes(update)));
}

}  // namespace rkdb
