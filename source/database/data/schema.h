#pragma once

#include <rkdb/data_objects.h>
#include <rkdb/schema.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/objects/persist_action.h"

namespace rkdb {

class RkPersistStructInfo;

struct RkDBFieldInfoInternal {
  RkDBFieldInfo Info;
  Ref<RkPersistStructInfo> SubStruct;  // the object behind `Info.StructInfo`
};

// The kind of node that a field has in a group.
inline RkDBDataKind KindOf(const RkDBFieldInfo& field) {
  if (field.IsArray) return dkArray;
  return field.FieldType == dbtGroup ? dkGroup : dkValue;
}

// The type that the values of a field have, in memory and in a row.
constexpr RkDBValueType HeldType(RkDBValueType field_type) {
  return field_type == dbtLink ? dbtInteger : field_type;
}

// The fields of a table or of a nested group: a tree, no deeper than `kMaxPersistNesting`, whose
// types are all known. It grows only while it is being built, before any group is made of it.
class RkPersistStructInfo final : public RkPersistObjectByAction, public IRkDBStructInfo {
 public:
  static constexpr uint8_t kClassID = 21;
  static constexpr std::string_view kClassName = "RkPersistStructInfo";

  using RkPersistObjectByAction::RkPersistObjectByAction;

  // A new schema without fields.
  RkPersistStructInfo(Ref<IRkPacketStorage> storage, std::string_view name);

  // `schema` itself when the library made it; else a checked copy in the temporary storage.
  static Ref<RkPersistStructInfo> From(const Ref<IRkDBStructInfo>& schema);

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  void OnPersistAction(RkPersistAction& action) override;
  int32_t StoreInstanceTo(const Ref<IRkPacketStorage>& target) override;

  std::string GetName() override { return name_; }
  int32_t GetFieldCount() override { return static_cast<int32_t>(fields_.size()); }
  RkDBFieldInfo GetFieldInfo(int32_t index) override { return FieldAt(index); }
  RkDBValueType GetFieldType(int32_t index) override { return FieldAt(index).FieldType; }
  bool FindField(std::string_view name, int32_t& index) override;
  int32_t FieldIndex(std::string_view name) override;

  // Appends a field, with an empty nested schema for `dbtGroup`. The caller fills in the flags, the
  // linked table and the nested fields; the record moves at the next `AddField` of this schema.
  RkDBFieldInfoInternal& AddField(RkDBValueType field_type, std::string_view name);

  std::span<const RkDBFieldInfoInternal> Fields() const { return fields_; }

  // Whether each field holds one value: a group of this schema has no arrays and no groups.
  bool HasValuesOnly() const {
    for (const RkDBFieldInfoInternal& field : fields_) {
      if (KindOf(field.Info) != dkValue) return false;
    }
    return true;
  }

  // Raises when `index` is out of range.
  const RkDBFieldInfo& FieldAt(int32_t index) const;

  // Whether rows of the two schemas pack alike. Names play no part.
  bool HasLayoutOf(const RkPersistStructInfo& other) const;

  // `CheckStoredSize` of this schema and of each nested one.
  void CheckStoredSizes();

 private:
  // A tree of schemas is loaded, saved, copied, deleted, released and streamed one schema after
  // another, not each within the one above it, so that its depth costs no machine stack
  // (schema_tree.h).
  class NestedLoads;
  class NestedCopies;
  class NestedReleases;
  class NestedStream;
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  void LoadWaiting() const;  // at the end of each load

  void CopyFields(IRkDBStructInfo& source);

  // The members of a schema come in three pieces: the head, which ends with the number of fields;
  // then each field's own members, after which its nested schema follows when the call is true.
  size_t PersistHead(RkPersistAction& action);
  RkDBFieldInfoInternal& FieldToPersist(size_t index);  // added when loading
  static bool PersistFieldHead(RkPersistAction& action, RkDBFieldInfoInternal& field);

  std::string name_;
  std::vector<RkDBFieldInfoInternal> fields_;
};

}  // namespace rkdb
