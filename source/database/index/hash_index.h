#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/index/index.h"
#include "storage/bitsets/bit_storage.h"

namespace rkdb {

// Finds the rows that hold a value, and keeps no copy of any. Each row is in four sets, one for
// each byte of its value's hash; a lookup intersects four sets and reads the rows that are left.
class RkHashIndex final : public RkIndex, public IRkDBHashIndex {
 public:
  static constexpr uint8_t kClassID = 35;
  static constexpr std::string_view kClassName = "RkHashIndex";

  using RkIndex::RkIndex;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  RkDBIndexType GetIndexType() override { return idx_itHash; }
  void OnPersistAction(RkPersistAction& action) override;
  void UpdateRow(int32_t row_id, const Ref<IRkDBDataObject>& old_data,
                 const Ref<IRkDBDataObject>& new_data) override;

  Ref<IRkBitArray> Find(const Ref<IRkDBDataObject>& value) override;

  // The value in the binary row format; empty for null. Values are equal when their keys are.
  static std::string KeyOfValue(const Ref<IRkDBDataObject>& value);
  static int32_t HashKey(std::string_view key);

  Ref<IRkBitArray> FindByKey(std::string_view key);

  // The key of the value that the row has now.
  std::string GetRowKey(int32_t row_id);

 private:
  std::string_view InterfaceName() const override { return "IRkDBHashIndex"; }

  void PostRow(std::string_view key, int32_t row_id, bool value);

  Ref<RkPersistBitStorage> bit_storage_;
};

}  // namespace rkdb
