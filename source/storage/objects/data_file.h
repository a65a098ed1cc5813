#pragma once

#include <rkdb/data_file.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "storage/objects/persist_action.h"

namespace rkdb {

// A byte file cut into blocks of one packet each.
//
// `blocks_` always has one entry for each block that the size reaches into; 0 is a hole, which
// reads as zeros, and so does whatever lies beyond the end of a short packet. No two blocks share a
// packet. The start packet holds the size and this table, or the ID of a second file that holds a
// table too long for it.
class RkPersistDataFile final : public RkPersistObjectByAction, public IRkDataFile {
 public:
  static constexpr uint8_t kClassID = 1;
  static constexpr std::string_view kClassName = "RkPersistDataFile";

  using RkPersistObjectByAction::RkPersistObjectByAction;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  void OnPersistAction(RkPersistAction& action) override;

  int32_t HowLongs() override;
  void SetLong(int32_t index, int32_t value) override;
  int32_t GetLong(int32_t index) override;
  void Write(int32_t position, const void* buffer, int32_t count) override;
  void Read(int32_t position, void* buffer, int32_t count) override;
  void Truncate(int32_t new_size) override;
  int32_t Size() override { return file_size_; }
  int32_t Save() override { return RkPersistObject::Save(); }

  // Replaces each index by the word there. Neighbours in one block share one access to its packet.
  void LookUpLongs(std::span<int32_t> indexes);

  // Calls `visit(index, value)` for the whole words that are not 0, in order; holes cost no time.
  // It may change the word that it is called for.
  void ForEachNonZeroLong(const std::function<void(int32_t, int32_t)>& visit);

  // Whether every block has a packet. A file that was written from end to end has, so
  // checking this first keeps a damaged size from sizing an allocation.
  bool IsDense() const;

 private:
  void DoLoad(int32_t id) override;

  void WriteBytes(int64_t position, ByteView data);
  void ReadBytes(int64_t position, ByteSpan buffer);
  void WriteToBlock(int32_t& block_id, size_t offset, ByteView data);
  void ReadFromBlock(int32_t block_id, size_t offset, ByteSpan buffer);
  size_t LookUpInOnePacket(std::span<int32_t> indexes);
  void ZeroTail(size_t offset);
  void TrimLastBlock();

  size_t BlockCountFor(int64_t size) const;
  bool HasNestedTable() const;
  void LoadMembers(RkPersistAction& action);
  void SaveMembers(RkPersistAction& action);
  void CopyMembers(RkPersistAction& action);
  void LoadNestedTable(int32_t id);
  void StoreTable(RkPersistAction& action, const Ref<IRkPacketStorage>& storage,
                  std::vector<int32_t>& table, Ref<RkPersistDataFile>& table_file);
  void EraseNestedTable();

  size_t block_size_ = 0;
  int32_t file_size_ = 0;
  std::vector<int32_t> blocks_;
  bool trim_pending_ = false;  // the last block's packet may be longer than the file needs

  // The second file, if any. It stays open: after a save that failed, its start packet may no
  // longer say where its blocks are.
  Ref<RkPersistDataFile> table_file_;
};

// A new, empty file in the temporary storage. Dropped unsaved, it leaves nothing behind.
Ref<RkPersistDataFile> RkAllocTemporaryDataFile();

}  // namespace rkdb
