/*
 * Keeps the elements of an array field as counted nodes, all built by `NewElement` and all of the
 * one kind that the field's type fixes at construction. The public getters check index and kind,
 * then return a counted reference to the element itself, so a change made through it shows in the
 * array. `ValueAt` and `GroupAt` cast without any check.
 */
#include "database/data/array.h"

#include <utility>

#include "database/data/group.h"
#include "database/data/row_text.h"
#include "database/data/tree_release.h"
#include "database/data/value.h"
#include "frame/compact_int.h"
#include "frame/conversions.h"

namespace rkdb {

RkDBArrayImpl::RkDBArrayImpl(RkDBFieldInfo field_info) : field_info_(std::move(field_info)) {
  if (field_info_.FieldType == dbtGroup) {
    element_schema_ = RkPersistStructInfo::From(field_info_.StructInfo);
  }
}

RkDBArrayImpl::~RkDBArrayImpl() {
  // Elements share a schema: when the first has no branches, none has, and they end here.
  if (element_schema_ && !items_.empty() && GroupAt(0).HasBranches()) ReleaseChildren(items_);
}

void RkDBArrayImpl::SetCount(int32_t count) {
  CheckRange(count, 0, kMaxCompactInt);
  // Shrinking drops the tail for good: going from 5 to 3 and back to 5 gives new elements at 3 and
  // 4. Growth can't use `resize`, which would add null references for `ValueAt` and `GroupAt` to
  // dereference.
  if (count < GetCount()) items_.resize(count);
  while (GetCount() < count) items_.push_back(NewElement());
}

void RkDBArrayImpl::DeleteItem(int32_t index) {
  // In an empty array the range is 0 to -1, so no index passes.
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

void RkDBArrayImpl::ExchangeItems(int32_t index1, int32_t index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  // Only the references change places: one that a caller holds stays with its element, not with
  // the index.
  std::swap(items_[index1], items_[index2]);
}

Ref<IRkDBValue> RkDBArrayImpl::GetValueItem(int32_t index) {
  CheckIndex(index);
  CheckKind(ElementKind(), dkValue);
  return Ref(&ValueAt(index));
}

Ref<IRkDBGroup> RkDBArrayImpl::GetGroupItem(int32_t index) {
  CheckIndex(index);
  CheckKind(ElementKind(), dkGroup);
  return Ref(&GroupAt(index));
}

std::string RkDBArrayImpl::AsText() { return RowText(*this); }

RkDBValueImpl& RkDBArrayImpl::ValueAt(int32_t index) const {
  return static_cast<RkDBValueImpl&>(*items_[index]);
}

RkDBGroupImpl& RkDBArrayImpl::GroupAt(int32_t index) const {
  return static_cast<RkDBGroupImpl&>(*items_[index]);
}

Ref<IRkDBDataObject> RkDBArrayImpl::NewElement() const {
  if (!element_schema_) return MakeRef<RkDBValueImpl>(field_info_.FieldType);
  // Most elements are groups of values, which need none of the work of making branches.
  if (element_schema_->HasValuesOnly()) {
    return MakeRef<RkDBGroupImpl>(element_schema_, RkDBGroupImpl::kWithoutNestedBranches);
  }
  return MakeRef<RkDBGroupImpl>(element_schema_);
}

}  // namespace rkdb
