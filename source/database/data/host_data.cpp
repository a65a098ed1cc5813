#include "database/data/host_data.h"

#include "platform/cast.h"

namespace rkdb {
namespace {

void CopyValue(IRkDBValue& source, IRkDBValue& target) { target.SetValue(source.GetValue()); }

// `element_schema` is null when the elements are values.
void CopyArray(IRkDBArray& source, IRkDBArray& target, const RkPersistStructInfo* element_schema) {
  const int32_t count = source.GetCount();
  target.SetCount(count);
  for (int32_t i = 0; i < count; ++i) {
    if (element_schema) {
      CopyGroup(Present(source.GetGroupItem(i)), Present(target.GetGroupItem(i)), *element_schema);
    } else {
      CopyValue(Present(source.GetValueItem(i)), Present(target.GetValueItem(i)));
    }
  }
}

}  // namespace

Ref<RkDBValueImpl> OwnValue(const Ref<IRkDBValue>& value) {
  if (auto* own = TryInstanceAs<RkDBValueImpl>(Present(value))) return Ref(own);
  auto copy = MakeRef<RkDBValueImpl>(value->GetValueType());
  CopyValue(*value, *copy);
  return copy;
}

Ref<RkDBArrayImpl> OwnArray(const Ref<IRkDBArray>& array) {
  if (auto* own = TryInstanceAs<RkDBArrayImpl>(Present(array))) return Ref(own);
  auto copy = MakeRef<RkDBArrayImpl>(array->GetFieldInfo());
  CopyArray(*array, *copy, copy->ElementSchema());
  return copy;
}

Ref<RkDBGroupImpl> OwnGroup(const Ref<IRkDBGroup>& group) {
  if (auto* own = TryInstanceAs<RkDBGroupImpl>(Present(group))) return Ref(own);
  auto copy = MakeRef<RkDBGroupImpl>(group->GetStructInfo());
  CopyGroup(*group, *copy, copy->Schema());
  return copy;
}

void CopyGroup(IRkDBGroup& source, IRkDBGroup& target, const RkPersistStructInfo& schema) {
  int32_t i = 0;
  for (const auto& [info, nested] : schema.Fields()) {
    if (info.IsArray) {
      CopyArray(Present(source.GetArrayItem(i)), Present(target.GetArrayItem(i)), nested.Get());
    } else if (nested) {
      CopyGroup(Present(source.GetGroupItem(i)), Present(target.GetGroupItem(i)), *nested);
    } else {
      CopyValue(Present(source.GetValueItem(i)), Present(target.GetValueItem(i)));
    }
    ++i;
  }
}

}  // namespace rkdb
