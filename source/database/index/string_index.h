#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/index/index.h"
#include "storage/bitsets/bit_storage.h"
#include "storage/objects/data_file.h"
#include "words/charset.h"
#include "words/pattern_search.h"

namespace rkdb {

// Finds rows by word patterns, and stores no text: only a set for each character at each position.
//
// Each word of a value is filed from position 1 under an entry of its own (words/entry_chains.h).
// With the parameter "SingleWord" the whole value is filed as one text, under the row id.
class RkStringIndex final : public RkIndex, public IRkDBStringIndex, private CharKeySets {
 public:
  static constexpr uint8_t kClassID = 34;
  static constexpr std::string_view kClassName = "RkStringIndex";

  RkStringIndex(Ref<IRkPacketStorage> storage, int32_t id);
  RkStringIndex(Ref<IRkPacketStorage> storage, RkIndexAccessInfo access_info);

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  RkDBIndexType GetIndexType() override { return idx_itString; }
  void OnPersistAction(RkPersistAction& action) override;
  void UpdateRow(int32_t row_id, const Ref<IRkDBDataObject>& old_data,
                 const Ref<IRkDBDataObject>& new_data) override;

  Ref<IRkBitArray> Search(std::string_view text, RkDBStringIndexSearchMode mode,
                          const TPercentCallBack& progress) override;

 private:
  std::string_view InterfaceName() const override { return "IRkDBStringIndex"; }

  bool HasKey(int32_t key) override;
  void CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) override;
  Ref<IRkBitArray> NewSet() override;

  void UpdateSingleWord(int32_t row_id, std::string_view old_text, std::string_view new_text);
  void UpdateMultiWord(int32_t row_id, std::string_view old_text, std::string_view new_text);

  Ref<RkPersistBitStorage> bit_storage_;
  RkCharset charset_;  // the default one of the moment at which the index was created
  bool multi_word_ = false;

  // Null in single-word mode.
  Ref<RkPersistDataFile> entry_rows_;
  Ref<RkPersistDataFile> entry_next_;
  Ref<RkPersistDataFile> row_first_entry_;
};

}  // namespace rkdb
