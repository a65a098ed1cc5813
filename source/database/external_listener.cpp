/*
 * Turns a change of a row into a change of the value computed from it. Both states of the row go
 * through the host's callback, and the target hears the two results under the same row id and
 * change count. No row or value is kept between calls.
 */
#include "database/external_listener.h"

#include <utility>

#include "database/data/array.h"
#include "database/data/group.h"
#include "database/data/host_data.h"
#include "database/data/value.h"

namespace rkdb {

RkExternalCallbackListener::RkExternalCallbackListener(Ref<IRkDBClientCallback> callback,
                                                       Ref<IRkDBDataListener> target,
                                                       RkDBValueType value_type, bool is_array)
    : callback_(std::move(callback)), target_(std::move(target)) {
  field_info_.FieldType = value_type;
  field_info_.IsArray = is_array;
}

void RkExternalCallbackListener::OnChange(int32_t row_id, int64_t change_count,
                                          const Ref<IRkDBDataObject>& old_data,
                                          const Ref<IRkDBDataObject>& new_data) {
  // Both values are computed before the target hears anything, so an exception from the callback
  // leaves the target as it was.
  const Ref<IRkDBDataObject> old_value = ValueOf(old_data);
  const Ref<IRkDBDataObject> new_value = ValueOf(new_data);
  target_->OnChange(row_id, change_count, old_value, new_value);
}

Ref<IRkDBDataObject> RkExternalCallbackListener::ValueOf(const Ref<IRkDBDataObject>& row) const {
  // An insertion has no old row and a deletion no new one; the callback is not asked then.
  if (!row) return nullptr;
  Ref<IRkDBDataObject> value;
  // The callback fills an object that is made here, so its shape is settled before the host sees
  // it.
  if (field_info_.IsArray) {
    value = MakeRef<RkDBArrayImpl>(field_info_);
  } else {
    value = MakeRef<RkDBValueImpl>(field_info_.FieldType);
  }
  // A row of its own, since what the host writes into it must reach no other index or callback.
  const Ref<IRkDBGroup> source = row->AsGroup();
  const auto copy = MakeRef<RkDBGroupImpl>(source->GetStructInfo());
  CopyGroup(*source, *copy, copy->Schema());
  callback_->CalcValue(copy, value);
  return value;
}

}  // namespace rkdb
