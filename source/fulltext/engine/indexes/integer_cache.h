#pragma once

#include <cstdint>
#include <string_view>

#include "fulltext/engine/indexes/base_index.h"
#include "fulltext/engine/objects/virtual_file.h"

namespace rkdb {

// An index whose data is one file of 32-bit words.
class TAbstractIndexV01 : public TAbstractBaseIndex {
 public:
  using TAbstractBaseIndex::TAbstractBaseIndex;

  int32_t StoreTo(TAbstractPacketContainer& target) override;

  const VirtualFile& Values() const { return *values_; }

 protected:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;

  void SetValue(int32_t index, int32_t value) { values_->WriteInt(index, value); }

 private:
  Ref<VirtualFile> values_;
};

// One integer for each record, which can be had without reading the record: word `rec` of `Values`
// is the first value of its field, or what `CountVal` computes, and 0 when there is none.
// It never defers an update.
class TIntCasheV01 final : public TAbstractIndexV01 {
 public:
  static constexpr uint8_t kQelClassID = 24;
  static constexpr std::string_view kClassName = "TIntCasheV01";

  using TAbstractIndexV01::TAbstractIndexV01;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }

  void UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                    TIndexValues new_values) override;
  void UpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) override;

  // Not stored: the owner of a countable cache assigns it before the first change of a record.
  TCountValEvent CountVal;

 protected:
  void CheckUpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                         TIndexValues new_values) const override;
  void CheckUpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) const override;

 private:
  void BeginBulk() override {}
  void CancelBulk() override {}
  bool EndBulk(const TPercentCallBack& /*progress*/) override { return true; }
};

}  // namespace rkdb
