/*
 * Holds what the kinds of index share: access information and its stored form, the passing of
 * table changes to UpdateRow, and the reading of a row's present value through a callback. The
 * callback is not persisted, so it must be set again on an opened index before GetRowData can
 * work.
 */
#include "database/index/index.h"

#include <utility>

#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {

RkIndex::RkIndex(Ref<IRkPacketStorage> storage, int32_t id)
    : RkPersistObjectByAction(std::move(storage), id) {}

RkIndex::RkIndex(Ref<IRkPacketStorage> storage, RkIndexAccessInfo access_info)
    : RkPersistObjectByAction(std::move(storage), kCreateNew),
      access_info_(std::move(access_info)) {}

// The order of these calls is the stored layout. Derived classes call this first and then persist
// their own members, so a field added here shifts all that follows.
void RkIndex::OnPersistAction(RkPersistAction& action) {
  if (action.IsEmpty()) return;  // a new index keeps what it was given
  action.PersistValue(access_info_.AccessType);
  // When loading, a byte above the last enumerator is refused before any string is read.
  RaiseIf(access_info_.AccessType > idx_atField, "Invalid index access type");
  action.PersistString(access_info_.IndexName);
  action.PersistString(access_info_.TableName);
  action.PersistString(access_info_.FieldName);
  action.PersistValue(access_info_.Guid);
  action.PersistLength(access_info_.Params, sizeof(int32_t));
  for (std::string& param : access_info_.Params) action.PersistString(param);
}

std::string RkIndex::GetMetaInfo(std::string_view name) {
  if (name == "Meta.Index.Name") return access_info_.IndexName;
  if (name == "Meta.Interface.Name") return std::string(InterfaceName());
  return {};
}

void RkIndex::OnChange(int32_t row_id, int64_t /*change_count*/,
                       const Ref<IRkDBDataObject>& old_data, const Ref<IRkDBDataObject>& new_data) {
  UpdateRow(row_id, old_data, new_data);
}

void RkIndex::SetRowDataCallBack(RkIndexGetRowDataCallBack callback) {
  get_row_data_callback_ = std::move(callback);
}

Ref<IRkDBDataObject> RkIndex::GetRowData(int32_t row_id) {
  // A copy, since reading a row can reach the host, which may close the database.
  const RkIndexGetRowDataCallBack callback = get_row_data_callback_;
  RaiseIf(!callback, "GetRowDataCallBack not set");
  try {
    return callback(*this, row_id);
  } catch (...) {
    // The failure is only logged here; the caller still gets the same exception.
    DebugMessage(GetExceptionMessage());
    throw;
  }
}

}  // namespace rkdb
