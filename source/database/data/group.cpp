/*
 * Builds the tree of a group from its schema and hands out its nodes by index or by name. Values
 * sit in `values_`, arrays and nested groups in `branches_`; both are indexed by field number, so
 * the field's kind alone tells a getter where to look. Deep trees are built in a loop, so nesting
 * does not use up the machine stack.
 */
#include "database/data/group.h"

#include "database/data/row_text.h"
#include "database/data/tree_release.h"
#include "frame/conversions.h"
#include "platform/format.h"

namespace rkdb {
RkDBGroupImpl::RkDBGroupImpl(Ref<RkPersistStructInfo> struct_info)
    : RkDBGroupImpl(std::move(struct_info), kWithoutNestedBranches) {
  // Two levels at a time, and those below them wait on the heap: one frame for any depth.
  std::vector<RkDBGroupImpl*> unfinished;
  // With groups a, b, c and d nested in one another, this call makes a and b and leaves b waiting.
  // The first pass of the loop makes c and d, and the second finds nothing to make in d.
  MakeBranches(unfinished, kNestedFinished);
  while (!unfinished.empty()) {
    RkDBGroupImpl& next = *unfinished.back();
    unfinished.pop_back();
    next.MakeBranches(unfinished, kNestedFinished);
  }
}

// `struct_info_` must stay declared before `values_`: members are initialised in that order, and
// the block is made from the schema just moved in.
RkDBGroupImpl::RkDBGroupImpl(Ref<RkPersistStructInfo> struct_info, WithoutNestedBranches)
    : struct_info_(std::move(struct_info)), values_(ValueBlock::Create(struct_info_->Fields())) {}

void RkDBGroupImpl::MakeBranches(std::vector<RkDBGroupImpl*>& unfinished, NestedGroups nested) {
  const auto fields = struct_info_->Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const RkDBDataKind kind = KindOf(fields[i].Info);
    if (kind == dkValue) continue;
    // Sized at the first array or group, so a group of values only keeps it empty, which is what
    // `HasBranches` tests. The slots of value fields stay null.
    if (branches_.empty()) branches_.resize(fields.size());
    if (kind == dkArray) {
      branches_[i] = MakeRef<RkDBArrayImpl>(fields[i].Info);
      if (fields[i].Info.FieldType == dbtGroup && !fields[i].SubStruct->HasValuesOnly()) {
        shallow_ = false;
      }
      continue;
    }
    auto group = MakeRef<RkDBGroupImpl>(fields[i].SubStruct, kWithoutNestedBranches);
    if (nested == kNestedWait) {
      // The plain pointer stays valid because `branches_` takes over the reference below; it must
      // be read before that move empties `group`. The flag goes false even if the waiting group
      // turns out to hold only values.
      unfinished.push_back(group.Get());
      shallow_ = false;
    } else {
      group->MakeBranches(unfinished, kNestedWait);
      if (group->HasBranches()) shallow_ = false;
    }
    branches_[i] = std::move(group);
  }
}

RkDBGroupImpl::~RkDBGroupImpl() {
  if (!shallow_) ReleaseChildren(branches_);
}

Ref<IRkDBDataObject> RkDBGroupImpl::GetItem(int32_t index) {
  // Values must be dealt with first, since their slots in `branches_` are null or absent.
  if (KindAt(index) == dkValue) return Ref(&ValueAt(index));
  return branches_[index];
}

Ref<IRkDBValue> RkDBGroupImpl::GetValueItem(int32_t index) {
  CheckKind(KindAt(index), dkValue);
  return Ref(&ValueAt(index));
}

Ref<IRkDBArray> RkDBGroupImpl::GetArrayItem(int32_t index) {
  CheckKind(KindAt(index), dkArray);
  return Ref(&ArrayAt(index));
}

Ref<IRkDBGroup> RkDBGroupImpl::GetGroupItem(int32_t index) {
  CheckKind(KindAt(index), dkGroup);
  return Ref(&GroupAt(index));
}

Ref<IRkDBDataObject> RkDBGroupImpl::GetItemByName(std::string_view name) {
  // When two fields share a name the lookup gives the first; the other can be reached only by
  // index.
  return GetItem(struct_info_->FieldIndex(name));
}

Ref<IRkDBValue> RkDBGroupImpl::GetValueByName(std::string_view name) {
  return GetValueItem(struct_info_->FieldIndex(name));
}

Ref<IRkDBArray> RkDBGroupImpl::GetArrayByName(std::string_view name) {
  return GetArrayItem(struct_info_->FieldIndex(name));
}

Ref<IRkDBGroup> RkDBGroupImpl::GetGroupByName(std::string_view name) {
  return GetGroupItem(struct_info_->FieldIndex(name));
}

std::string RkDBGroupImpl::AsText() { return RowText(*this); }

// Not inline: only here, beside the tables of virtual functions, is setting them up cheap.
RkDBDocumentImpl::RkDBDocumentImpl(int32_t doc_id, Ref<IRkDBGroup> data)
    : doc_id_(doc_id), data_(std::move(data)) {}

std::string RkDBDocumentImpl::AsText() {
  return Format("DocID: %d, Data: %s", doc_id_, data_->AsText());
}

}  // namespace rkdb
