#include "database/data/schema.h"

#include <algorithm>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "platform/guid.h"
#include "storage/temporary_storage.h"

namespace rkdb {
namespace {

// The identifier, the shortest length of a name, the type and the two flags.
constexpr size_t kLeastFieldSize = sizeof(Guid) + 1 + 3;

void CheckFieldType(RkDBValueType type) { RaiseIf(type > dbtGroup, "Invalid value type"); }

void PersistField(RkPersistAction& action, RkDBFieldInfoInternal& field) {
  RkDBFieldInfo& info = field.Info;
  action.PersistValue(info.Guid);
  action.PersistString(info.Name);
  action.PersistValue(info.FieldType);
  action.PersistValue(info.IsArray);
  action.PersistValue(info.DollarFlag);
  if (action.Kind() == paLoad) CheckFieldType(info.FieldType);
  if (info.FieldType == dbtLink) action.PersistString(info.LinkTable);
  // A nested schema is erased before the one that holds it (schema_tree.cpp).
  const bool erased = field.SubStruct && field.SubStruct->State() == osErased;
  if (info.FieldType == dbtGroup && !(action.Kind() == paDelete && erased)) {
    action.PersistChild(field.SubStruct);
    info.StructInfo = field.SubStruct;
  }
}

bool PackAlike(const RkDBFieldInfoInternal& a, const RkDBFieldInfoInternal& b) {
  return a.Info.IsArray == b.Info.IsArray &&
         HeldType(a.Info.FieldType) == HeldType(b.Info.FieldType) &&
         (!a.SubStruct || a.SubStruct->HasLayoutOf(*b.SubStruct));
}

}  // namespace

RkPersistStructInfo::RkPersistStructInfo(Ref<IRkPacketStorage> storage, std::string_view name)
    : RkPersistObjectByAction(std::move(storage), kCreateNew), name_(name) {}

Ref<RkPersistStructInfo> RkPersistStructInfo::From(const Ref<IRkDBStructInfo>& schema) {
  RaiseIf(!schema, "A group has no schema");
  if (auto* own = TryInstanceAs<RkPersistStructInfo>(*schema)) return Ref(own);
  auto copy = MakeRef<RkPersistStructInfo>(RkGetTemporaryPacketStorage(true), schema->GetName());
  copy->CopyFields(*schema, 0);
  return copy;
}

void RkPersistStructInfo::CopyFields(IRkDBStructInfo& source, int depth) {
  RaiseIf(depth > kMaxPersistNesting, "A schema is nested too deeply");
  for (int32_t i = 0, count = source.GetFieldCount(); i < count; ++i) {
    RkDBFieldInfo info = source.GetFieldInfo(i);
    RkDBFieldInfoInternal& field = AddField(info.FieldType, info.Name);
    if (field.SubStruct) {
      RaiseIf(!info.StructInfo, "A group has no schema");
      field.SubStruct->CopyFields(*info.StructInfo, depth + 1);
    }
    info.StructInfo = field.SubStruct;
    field.Info = std::move(info);
  }
}

void RkPersistStructInfo::OnPersistAction(RkPersistAction& action) {
  action.PersistString(name_);
  const size_t count = action.PersistCount(fields_.size(), kLeastFieldSize);
  // Loaded fields are added singly: in a stream, every level of nesting could claim the same bytes.
  for (size_t i = 0; i < count; ++i) {
    PersistField(action, i < fields_.size() ? fields_[i] : fields_.emplace_back());
  }
  if (action.Kind() == paLoad) LoadWaiting();
}

bool RkPersistStructInfo::FindField(std::string_view name, int32_t& index) {
  const auto found =
      std::ranges::find_if(fields_, [name](const auto& field) { return field.Info.Name == name; });
  index = found == fields_.end() ? -1 : static_cast<int32_t>(found - fields_.begin());
  return index >= 0;
}

int32_t RkPersistStructInfo::FieldIndex(std::string_view name) {
  int32_t index;
  RaiseFmtIf(!FindField(name, index), "Field \"%s\" not found", name);
  return index;
}

RkDBFieldInfoInternal& RkPersistStructInfo::AddField(RkDBValueType field_type,
                                                     std::string_view name) {
  CheckFieldType(field_type);
  RkDBFieldInfoInternal field;
  field.Info.Guid = CreateGuid();
  field.Info.Name = name;
  field.Info.FieldType = field_type;
  if (field_type == dbtGroup) {
    field.SubStruct = MakeRef<RkPersistStructInfo>(Storage(), name_ + '.' + field.Info.Name);
    field.SubStruct->SetOwner(this);
    field.Info.StructInfo = field.SubStruct;
  }
  return fields_.emplace_back(std::move(field));
}

const RkDBFieldInfo& RkPersistStructInfo::FieldAt(int32_t index) const {
  CheckRange(index, 0, Count32(fields_) - 1);
  return fields_[index].Info;
}

bool RkPersistStructInfo::HasLayoutOf(const RkPersistStructInfo& other) const {
  return this == &other || std::ranges::equal(fields_, other.fields_, PackAlike);
}

void RkPersistStructInfo::CheckStoredSizes() {
  CheckStoredSize();
  for (const RkDBFieldInfoInternal& field : fields_) {
    if (field.SubStruct) field.SubStruct->CheckStoredSizes();
  }
}

}  // namespace rkdb
