#include "database/data/schema.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "database/data/level_stack.h"
#include "database/data/schema_tree.h"
#include "frame/conversions.h"
#include "frame/errors.h"
#include "platform/guid.h"
#include "storage/objects/stream_action.h"
#include "storage/temporary_storage.h"

namespace rkdb {
namespace {

// The identifier, the shortest length of a name, the type and the two flags.
constexpr size_t kLeastFieldSize = sizeof(Guid) + 1 + 3;

void CheckFieldType(RkDBValueType type) { RaiseIf(type > dbtGroup, "Invalid value type"); }

// Whether the two fields pack alike, but for the fields of their nested schemas.
bool PackAlike(const RkDBFieldInfoInternal& a, const RkDBFieldInfoInternal& b) {
  return a.Info.IsArray == b.Info.IsArray &&
         HeldType(a.Info.FieldType) == HeldType(b.Info.FieldType);
}

}  // namespace

bool RkPersistStructInfo::PersistFieldHead(RkPersistAction& action, RkDBFieldInfoInternal& field) {
  RkDBFieldInfo& info = field.Info;
  action.PersistValue(info.Guid);
  action.PersistString(info.Name);
  action.PersistValue(info.FieldType);
  action.PersistValue(info.IsArray);
  action.PersistValue(info.DollarFlag);
  if (action.Kind() == paLoad) CheckFieldType(info.FieldType);
  if (info.FieldType == dbtLink) action.PersistString(info.LinkTable);
  // A nested schema is erased before the one that holds it (schema_tree.h).
  const bool erased = field.SubStruct && field.SubStruct->State() == osErased;
  return info.FieldType == dbtGroup && !(action.Kind() == paDelete && erased);
}

size_t RkPersistStructInfo::PersistHead(RkPersistAction& action) {
  action.PersistString(name_);
  return action.PersistCount(fields_.size(), kLeastFieldSize);
}

RkDBFieldInfoInternal& RkPersistStructInfo::FieldToPersist(size_t index) {
  // Loaded fields are added singly: in a stream, every level of nesting could claim the same bytes.
  return index < fields_.size() ? fields_[index] : fields_.emplace_back();
}

RkPersistStructInfo::RkPersistStructInfo(Ref<IRkPacketStorage> storage, std::string_view name)
    : RkPersistObjectByAction(std::move(storage), kCreateNew), name_(name) {}

Ref<RkPersistStructInfo> RkPersistStructInfo::From(const Ref<IRkDBStructInfo>& schema) {
  RaiseIf(!schema, "A group has no schema");
  if (auto* own = TryInstanceAs<RkPersistStructInfo>(*schema)) return Ref(own);
  auto copy = MakeRef<RkPersistStructInfo>(RkGetTemporaryPacketStorage(true), schema->GetName());
  copy->CopyFields(*schema);
  return copy;
}

void RkPersistStructInfo::CopyFields(IRkDBStructInfo& source) {
  // The schemas that are being copied, this one first: one frame of machine stack for any depth.
  struct Level {
    RkPersistStructInfo* copy;
    Ref<IRkDBStructInfo> source;
    int32_t next;
    int32_t count;
  };
  std::vector<Level> levels{{this, Ref(&source), 0, source.GetFieldCount()}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.count) {
      levels.pop_back();
      continue;
    }
    RkDBFieldInfo info = level.source->GetFieldInfo(level.next++);
    RkDBFieldInfoInternal& field = level.copy->AddField(info.FieldType, info.Name);
    Ref<IRkDBStructInfo> nested = std::move(info.StructInfo);
    info.StructInfo = field.SubStruct;
    field.Info = std::move(info);
    if (!field.SubStruct) continue;
    RaiseIf(!nested, "A group has no schema");
    RaiseIf(levels.size() > kMaxPersistNesting, "A schema is nested too deeply");
    const int32_t count = nested->GetFieldCount();
    levels.push_back({field.SubStruct.Get(), std::move(nested), 0, count});
  }
}

void RkPersistStructInfo::OnPersistAction(RkPersistAction& action) {
  if (auto* stream = dynamic_cast<RkPersistAction_to_stream*>(&action)) {
    return NestedStream::Run(*this, *stream);
  }
  const size_t count = PersistHead(action);
  for (size_t i = 0; i < count; ++i) {
    RkDBFieldInfoInternal& field = FieldToPersist(i);
    if (!PersistFieldHead(action, field)) continue;
    action.PersistChild(field.SubStruct);
    field.Info.StructInfo = field.SubStruct;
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
  if (this == &other) return true;
  // Pairs of nested schemas still to compare: one frame of machine stack for any depth.
  LevelStack<std::pair<const RkPersistStructInfo*, const RkPersistStructInfo*>> pairs;
  pairs.push({this, &other});
  while (!pairs.empty()) {
    const auto [a, b] = pairs.pop();
    if (a == b) continue;
    if (!std::ranges::equal(a->fields_, b->fields_, PackAlike)) return false;
    for (size_t i = 0; i < a->fields_.size(); ++i) {
      if (a->fields_[i].SubStruct) {
        pairs.push({a->fields_[i].SubStruct.Get(), b->fields_[i].SubStruct.Get()});
      }
    }
  }
  return true;
}

void RkPersistStructInfo::CheckStoredSizes() {
  std::vector<RkPersistStructInfo*> pending{this};
  while (!pending.empty()) {
    RkPersistStructInfo& next = *pending.back();
    pending.pop_back();
    next.CheckStoredSize();
    // The first field's schema is checked next, as the fields come.
    for (auto field = next.fields_.rbegin(); field != next.fields_.rend(); ++field) {
      if (field->SubStruct) pending.push_back(field->SubStruct.Get());
    }
  }
}

void RkPersistStructInfo::DoLoad(int32_t id) {
  if (NestedLoads::Defer(*this, id)) return;
  NestedLoads loads(*this);
  RkPersistObjectByAction::DoLoad(id);
}

void RkPersistStructInfo::LoadWaiting() const { NestedLoads::LoadWaiting(*this); }

void RkPersistStructInfo::DoSave(int32_t& id) {
  // Those with changes from the deepest up: the save of each then finds those below it saved.
  ForEachNestedBottomUp(
      *this, [](RkPersistStructInfo& nested) { return nested.IsModified(); },
      [](RkPersistStructInfo& nested) { nested.Save(); });
  RkPersistObjectByAction::DoSave(id);
}

void RkPersistStructInfo::DoDelete(int32_t id) {
  // From the deepest up: the deletion of each then finds those below it erased, and leaves them.
  ForEachNestedBottomUp(
      *this, [](RkPersistStructInfo& nested) { return nested.State() != osErased; },
      [](RkPersistStructInfo& nested) { nested.Erase(); });
  RkPersistObjectByAction::DoDelete(id);
}

int32_t RkPersistStructInfo::StoreInstanceTo(const Ref<IRkPacketStorage>& target) {
  if (const NestedCopies* copies = NestedCopies::Current()) {
    if (const int32_t id = copies->CopyOf(*this)) return id;
    return RkPersistObjectByAction::StoreInstanceTo(target);
  }
  NestedCopies copies;
  ForEachNestedBottomUp(
      *this, [](const RkPersistStructInfo& /*nested*/) { return true; },
      [&](RkPersistStructInfo& nested) {
        copies.Add(nested, nested.RkPersistObjectByAction::StoreInstanceTo(target));
      });
  return RkPersistObjectByAction::StoreInstanceTo(target);
}

void RkPersistStructInfo::DoRelease() {
  NestedReleases* outer = NestedReleases::Current();
  std::optional<NestedReleases> own;
  NestedReleases& releases = outer ? *outer : own.emplace();
  for (RkDBFieldInfoInternal& field : fields_) {
    if (!field.SubStruct) continue;
    field.Info.StructInfo = nullptr;
    releases.Add(std::move(field.SubStruct));
  }
  RkPersistObjectByAction::DoRelease();
  if (own) own->ReleaseAll();
}

}  // namespace rkdb
