#pragma once

#include <rkdb/data_objects.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/data/array.h"
#include "database/data/data_object.h"
#include "database/data/schema.h"
#include "database/data/value.h"

namespace rkdb {

// One child for each field of a schema. All are made with the group and never replaced.
class RkDBGroupImpl final : public RkDBDataObject<IRkDBGroup, dkGroup> {
 public:
  explicit RkDBGroupImpl(Ref<RkPersistStructInfo> struct_info);
  explicit RkDBGroupImpl(const Ref<IRkDBStructInfo>& struct_info)
      : RkDBGroupImpl(RkPersistStructInfo::From(struct_info)) {}

  // A group whose nested groups get their own branches later, from `MakeBranches`; for a schema
  // of values only, a whole group.
  enum WithoutNestedBranches { kWithoutNestedBranches };
  RkDBGroupImpl(Ref<RkPersistStructInfo> struct_info, WithoutNestedBranches);

  ~RkDBGroupImpl() override;

  Ref<IRkDBStructInfo> GetStructInfo() override { return struct_info_; }
  Ref<IRkDBDataObject> GetItem(int32_t index) override;
  Ref<IRkDBValue> GetValueItem(int32_t index) override;
  Ref<IRkDBArray> GetArrayItem(int32_t index) override;
  Ref<IRkDBGroup> GetGroupItem(int32_t index) override;
  Ref<IRkDBDataObject> GetItemByName(std::string_view name) override;
  Ref<IRkDBValue> GetValueByName(std::string_view name) override;
  Ref<IRkDBArray> GetArrayByName(std::string_view name) override;
  Ref<IRkDBGroup> GetGroupByName(std::string_view name) override;
  std::string AsText() override;

  const RkPersistStructInfo& Schema() const { return *struct_info_; }

  // Whether a field is an array or a group: a group without any ends in a frame or two.
  bool HasBranches() const { return !branches_.empty(); }
  // Whether each branch is a group without branches, or an array of values or of such groups:
  // a walk of this group goes no deeper than its children's children's children.
  bool IsShallow() const { return shallow_; }

  // A child, unchecked and uncounted: the caller knows the field's kind.
  RkDBValueImpl& ValueAt(int32_t index) const { return (*values_)[index]; }
  RkDBArrayImpl& ArrayAt(int32_t index) const {
    return static_cast<RkDBArrayImpl&>(*branches_[index]);
  }
  RkDBGroupImpl& GroupAt(int32_t index) const {
    return static_cast<RkDBGroupImpl&>(*branches_[index]);
  }

 private:
  template <class T, class... Args>
  friend Ref<T> MakeRef(Args&&... args);

  // Makes the children that are not values. With `kNestedFinished` a nested group gets its own
  // branches at once, and the groups nested in it join `unfinished`; with `kNestedWait` a nested
  // group joins `unfinished` itself.
  enum NestedGroups { kNestedFinished, kNestedWait };
  void MakeBranches(std::vector<RkDBGroupImpl*>& unfinished, NestedGroups nested);

  RkDBDataKind KindAt(int32_t index) const { return KindOf(struct_info_->FieldAt(index)); }

  Ref<RkPersistStructInfo> struct_info_;
  Ref<ValueBlock> values_;
  std::vector<Ref<IRkDBDataObject>> branches_;  // arrays and groups by field; empty without any
  // Each branch is a group without branches, or an array of values or of such groups, so the
  // group ends them within its own end, a few frames deep; otherwise they end in the loop of
  // `ReleaseChildren`.
  bool shallow_ = true;
};

class RkDBDocumentImpl final : public Implements<IRkDBDocument> {
 public:
  RkDBDocumentImpl(int32_t doc_id, Ref<IRkDBGroup> data);

  Ref<IRkDBGroup> GetData() override { return data_; }
  int32_t GetDocID() override { return doc_id_; }
  std::string AsText() override;

 private:
  int32_t doc_id_;
  Ref<IRkDBGroup> data_;
};

}  // namespace rkdb
