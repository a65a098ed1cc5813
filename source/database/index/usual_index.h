#pragma once

#include <cstdint>
#include <string_view>

#include "database/index/index.h"
#include "storage/objects/data_file.h"

namespace rkdb {

// Sorts rows by keys that the host writes into a file. Row changes mean nothing to it.
class RkUsualIndex final : public RkIndex, public IRkDBUsualIndex {
 public:
  static constexpr uint8_t kClassID = 36;
  static constexpr std::string_view kClassName = "RkUsualIndex";

  using RkIndex::RkIndex;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  RkDBIndexType GetIndexType() override { return idx_itUsual; }
  void OnPersistAction(RkPersistAction& action) override;

  Ref<IRkDataFile> Sort(const Ref<IRkBitArray>& rows, bool ascending,
                        const TPercentCallBack& progress) override;
  Ref<IRkDataFile> GetDataFile() override;

 private:
  std::string_view InterfaceName() const override { return "IRkDBUsualIndex"; }

  Ref<RkPersistDataFile> keys_;
  Ref<IRkDataFile> host_keys_;  // `keys_` as the host gets it
};

}  // namespace rkdb
