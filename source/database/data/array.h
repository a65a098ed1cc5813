#pragma once

#include <rkdb/data_objects.h>

#include <cstdint>
#include <string>
#include <vector>

#include "database/data/data_object.h"
#include "database/data/schema.h"

namespace rkdb {

class RkDBGroupImpl;
class RkDBValueImpl;

// A list of values, or of groups when the field's type is `dbtGroup`. It starts empty.
class RkDBArrayImpl final : public RkDBDataObject<IRkDBArray, dkArray> {
 public:
  explicit RkDBArrayImpl(RkDBFieldInfo field_info);

  ~RkDBArrayImpl() override;

  RkDBFieldInfo GetFieldInfo() override { return field_info_; }
  int32_t GetCount() override { return static_cast<int32_t>(items_.size()); }
  void SetCount(int32_t count) override;
  void DeleteItem(int32_t index) override;
  void ExchangeItems(int32_t index1, int32_t index2) override;
  Ref<IRkDBValue> GetValueItem(int32_t index) override;
  Ref<IRkDBGroup> GetGroupItem(int32_t index) override;
  std::string AsText() override;

  RkDBDataKind ElementKind() const { return element_schema_ ? dkGroup : dkValue; }
  const RkPersistStructInfo* ElementSchema() const { return element_schema_.Get(); }

  // An element, unchecked and uncounted: the caller knows the count and `ElementKind`.
  RkDBValueImpl& ValueAt(int32_t index) const;
  RkDBGroupImpl& GroupAt(int32_t index) const;

 private:
  void CheckIndex(int32_t index) { CheckRange(index, 0, GetCount() - 1); }
  Ref<IRkDBDataObject> NewElement() const;

  RkDBFieldInfo field_info_;
  Ref<RkPersistStructInfo> element_schema_;  // null when the elements are values
  std::vector<Ref<IRkDBDataObject>> items_;
};

}  // namespace rkdb
