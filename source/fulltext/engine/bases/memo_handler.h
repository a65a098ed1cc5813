#pragma once

#include <cstdint>
#include <string_view>

#include "fulltext/engine/objects/abstract_memo.h"
#include "fulltext/engine/objects/bit_id.h"
#include "fulltext/engine/objects/virtual_file.h"

namespace rkdb {

// Keeps the ID of each record's memo file, and the set of records that have one.
//
// Saving a file may change its ID. So whoever changes a record's memo hands it to `SetMemo`, which
// does the saving, and gives no file to two records. A file of another container is copied.
class TMemoHndlV01 final : public TAbstractMemo {
 public:
  static constexpr uint8_t kQelClassID = 15;
  static constexpr std::string_view kClassName = "TMemoHndlV01";

  using TAbstractMemo::TAbstractMemo;

  uint8_t qelClassID() const override { return kQelClassID; }
  std::string_view ClassName() const override { return kClassName; }
  int32_t StoreTo(TAbstractPacketContainer& target) override;

  Ref<IRkDataFile> GetMemo(int32_t rec) override;
  Ref<IRkDataFile> ExtractMemo(int32_t rec) override;
  void SetMemo(int32_t rec, const Ref<IRkDataFile>& file) override;
  bool HasMemo(int32_t rec) override { return FileOf(rec) != 0; }
  Ref<IRkBitArray> GetMemoRecords() override { return memo_records_->Bits()->Clone(); }

 private:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;

  void BeginChange();
  int32_t FileOf(int32_t rec) const;
  void SetFileOf(int32_t rec, int32_t file_id);

  Ref<VirtualFile> memo_files_;
  Ref<BitID> memo_records_;
};

}  // namespace rkdb
