#pragma once

#include <cstdint>
#include <string_view>

#include "database/index/index.h"
#include "storage/bitsets/bit_storage.h"

namespace rkdb {

// One set of rows for each integer value. A row whose value is an array is in the set of every
// element. The collection hands out the manual interface only when no table feeds the index.
class RkBitIndex final : public RkIndex, public IRkDBManualBitIndex {
 public:
  static constexpr uint8_t kClassID = 33;
  static constexpr std::string_view kClassName = "RkBitIndex";

  using RkIndex::RkIndex;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  RkDBIndexType GetIndexType() override { return idx_itBit; }
  void OnPersistAction(RkPersistAction& action) override;
  void UpdateRow(int32_t row_id, const Ref<IRkDBDataObject>& old_data,
                 const Ref<IRkDBDataObject>& new_data) override;

  Ref<IRkBitArray> GetBits(int32_t value) override;
  Ref<IRkBitArray> GetUnion(const Ref<IRkBitArray>& values,
                            const TPercentCallBack& progress) override;
  void SetBits(int32_t value, const Ref<IRkBitArray>& bits) override;
  void Clear() override;

 private:
  std::string_view InterfaceName() const override;

  Ref<RkPersistBitStorage> bit_storage_;
};

}  // namespace rkdb
