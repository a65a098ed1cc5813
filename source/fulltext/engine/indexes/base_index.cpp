#include "fulltext/engine/indexes/base_index.h"

#include "frame/errors.h"

namespace rkdb {

void TAbstractBaseIndex::ChangeValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                                      TIndexValues new_values) {
  if (BulkLoading()) {
    UpdateValues(rec, field_type, {}, new_values);
  } else if (LockState() == lsActive) {
    UpdateValues(rec, field_type, old_values, new_values);
  } else if (IsFirstLockedChange(rec)) {
    if (!old_values.empty()) UpdateValues(rec, field_type, old_values, {});
    Changed().SetBit(rec, true);
  }
}

void TAbstractBaseIndex::ChangeRecord(int32_t rec, ByteView old_record, ByteView new_record) {
  if (BulkLoading() || LockState() == lsActive) {
    UpdateRecord(rec, old_record, new_record);
  } else if (IsFirstLockedChange(rec)) {
    if (!old_record.empty()) UpdateRecord(rec, old_record, {});
    Changed().SetBit(rec, true);
  }
}

bool TAbstractBaseIndex::IsFirstLockedChange(int32_t rec) const {
  return Deferring() && !Changed().GetBit(rec);
}

Ref<IRkDataFile> TAbstractBaseIndex::OrderRecords(const Ref<IRkBitArray>& /*records*/,
                                                  int32_t /*mode*/,
                                                  const TRecordMap& /*record_map*/) {
  RaiseFmt("Cannot order with: %s", ClassName());
}

void TAbstractBaseIndex::UpdateRecord(int32_t /*rec*/, ByteView /*old_record*/,
                                      ByteView /*new_record*/) {
  RaiseFmt("This function is not implimented in %s", ClassName());
}

TAbstractBase& TAbstractBaseIndex::Base() const {
  RaiseFmtIf(!base_, "Index %s is not linked to a base", ClassName());
  return *base_;
}

}  // namespace rkdb
