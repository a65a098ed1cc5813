// How a database links each index to the table that feeds it.

#include <utility>

#include "database/database.h"
#include "database/external_listener.h"
#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {
namespace {

Ref<IRkDBDataObject> GetIndexRowData(RkPersistTable& table, const RkIndex& index, int32_t row_id) {
  // For an external index FieldName is the name of a callback, not of a field, so there is nothing
  // to look up in the row.
  RaiseIf(index.AccessInfo().AccessType == idx_atExtern,
          "RkIndexGetRowDataCallBack not implemented for idx_atExtern");
  return table.GetRowData(row_id, index.AccessInfo().FieldName);
}

void LinkField(RkIndex& index, RkPersistTable& table) {
  const std::string& name = index.AccessInfo().FieldName;
  // The index is left without a listener and the failure is only logged, so a database with such
  // an index still opens.
  if (int32_t field = 0; !table.StructInfo().FindField(name, field)) {
    return DebugMessageFmt("RkPersistDatabase.LinkIndex: field \"%s\" not found", name);
  }
  table.AddIndexListener(name, Ref(&index), false);
}

}  // namespace

void RkPersistDatabase::LinkIndex(RkIndex& index) {
  const RkIndexAccessInfo& access = index.AccessInfo();
  // A manual index has no table to feed it. AccessInfoOf gave it the GUID of the database instead,
  // which is all there is to compare.
  if (access.AccessType == idx_atManual) {
    if (access.Guid == guid_) return;
    return DebugMessage(
        "RkPersistDatabase.LinkIndex: Database and MANUAL INDEX GUIDs are different");
  }
  const Ref<RkPersistTable> table(FindTable(access.TableName));
  if (!table) {
    return DebugMessageFmt("RkPersistDatabase.LinkIndex: table \"%s\" not found", access.TableName);
  }
  // The index keeps the GUID that its table had when the index was made. A table that merely has
  // the same name fails here, and its rows never reach the index.
  if (access.Guid != table->TableGuid()) {
    return DebugMessage("RkPersistDatabase.LinkIndex: TABLE and INDEX GUIDs are different");
  }
  // The callback holds the table, so the table stays valid for as long as the index can ask for
  // rows. The index comes in as an argument and is not captured, since a reference to it would
  // make it hold itself.
  index.SetRowDataCallBack(
      [table](RkIndex& asking, int32_t row_id) { return GetIndexRowData(*table, asking, row_id); });
  // Manual indexes have returned above, so whatever is not a field index here goes to a callback.
  if (access.AccessType == idx_atField) {
    LinkField(index, *table);
  } else {
    LinkCallback(index, *table);
  }
}

void RkPersistDatabase::LinkCallback(RkIndex& index, RkPersistTable& table) {
  const std::string& name = index.AccessInfo().FieldName;
  Ref<IRkDBClientCallback> callback = FindCallback(name);
  if (!callback) {
    return DebugMessageFmt("RkPersistDatabase.LinkIndex: callback \"%s\" not available", name);
  }
  bool is_array = false;
  const RkDBValueType type = callback->GetValueType(is_array);
  if (type == dbtGroup) DebugMessage("Invalid value type");
  table.AddIndexListener(
      "", MakeRef<RkExternalCallbackListener>(std::move(callback), Ref(&index), type, is_array),
      true);
}

}  // namespace rkdb
