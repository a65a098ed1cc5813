#pragma once

#include <cstdint>
#include <string_view>

#include "frame/conversions.h"
#include "fulltext/engine/indexes/abstract_bit_index.h"

namespace rkdb {

// For each value of a byte, word or integer field, the set of records that hold it. Values that
// agree in their low 24 bits share a set.
class TBitIndexV01 : public TAbstractBitIndexV01 {
 public:
  static constexpr uint8_t kQelClassID = 21;
  static constexpr std::string_view kClassName = "TBitIndexV01";

  using TAbstractBitIndexV01::TAbstractBitIndexV01;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  void UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                    TIndexValues new_values) override;

 protected:
  void CheckUpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                         TIndexValues new_values) const override;

 private:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void ReplayEntry(ByteCursor& journal) override;

  static RkIntArray UpdateCodes(const RkIntArray& old_keys, const RkIntArray& new_keys);
  void ApplyCodes(int32_t rec, RkIntArray codes, const RkIntArray& held_keys);
  void JournalCodes(int32_t rec, const RkIntArray& codes);
  void AddCodeToBulk(int32_t code, int32_t rec);
};

// A bit index of up to 255 integers that `CountVal` computes from each record.
class TBitIndCtV01 : public TBitIndexV01 {
 public:
  static constexpr uint8_t kQelClassID = 22;
  static constexpr std::string_view kClassName = "TBitIndCtV01";

  using TBitIndexV01::TBitIndexV01;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }

  void UpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) override;

  // Not stored: the owner assigns it before the first change of a record.
  TCountValEvent CountVal;

 protected:
  void CheckUpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) const override;
};

}  // namespace rkdb
