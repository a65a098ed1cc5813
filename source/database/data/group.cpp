#include "database/data/group.h"

#include "frame/conversions.h"
#include "platform/format.h"

namespace rkdb {
namespace {

Ref<IRkDBDataObject> NewBranch(const RkDBFieldInfoInternal& field) {
  if (field.Info.IsArray) return MakeRef<RkDBArrayImpl>(field.Info);
  return MakeRef<RkDBGroupImpl>(field.SubStruct);
}

}  // namespace

RkDBGroupImpl::RkDBGroupImpl(Ref<RkPersistStructInfo> struct_info)
    : struct_info_(std::move(struct_info)), values_(ValueBlock::Create(struct_info_->Fields())) {
  const auto fields = struct_info_->Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (KindOf(fields[i].Info) == dkValue) continue;
    branches_.resize(fields.size());
    branches_[i] = NewBranch(fields[i]);
  }
}

Ref<IRkDBDataObject> RkDBGroupImpl::GetItem(int32_t index) {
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

std::string RkDBGroupImpl::AsText() {
  std::string text;
  AppendText(text);
  return text;
}

void RkDBGroupImpl::AppendText(std::string& text) const {
  text += "( ";
  const auto fields = struct_info_->Fields();
  for (int32_t i = 0; i < Count32(fields); ++i) {
    if (i != 0) text += ", ";
    text += fields[i].Info.Name;
    text += ": ";
    const RkDBDataKind kind = KindOf(fields[i].Info);
    if (kind == dkValue) text += ValueAt(i).AsText();
    if (kind == dkArray) ArrayAt(i).AppendText(text);
    if (kind == dkGroup) GroupAt(i).AppendText(text);
  }
  text += " )";
}

// Not inline: only here, beside the tables of virtual functions, is setting them up cheap.
RkDBDocumentImpl::RkDBDocumentImpl(int32_t doc_id, Ref<IRkDBGroup> data)
    : doc_id_(doc_id), data_(std::move(data)) {}

std::string RkDBDocumentImpl::AsText() {
  return Format("DocID: %d, Data: %s", doc_id_, data_->AsText());
}

}  // namespace rkdb
