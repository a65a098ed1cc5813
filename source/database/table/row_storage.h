#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "storage/objects/data_file.h"
#include "storage/objects/persist_action.h"
#include "storage/packets/packet_access.h"

namespace rkdb {

class RkPersistBitArray;
class RkPersistBitStorage;

// One row as it is stored: packed, and perhaps compressed. Empty for no row.
struct RkDBBinaryRec {
  std::string Data;
};

// Why a row is looked up: to be read, or to be replaced or deleted.
enum class RkRowAccess : uint8_t { kRead, kChange };

// The bytes of one table's rows, by row id.
//
// Word r - 1 of `directory_` is the locator of row r: 0 for no row, the ID of the packet that
// holds it, or, with the top bit set, the ID of a data file for a row longer than a packet. Each id
// that the directory reaches has either a locator or its bit in `free_rows_`. An id with neither, a
// hollow id, comes only from damage: it is listed, reading it raises, a write or delete gives it a
// row or its free bit, and a copy lists it as free. An id to reuse with both raises.
class RkPersistRecStorage final : public RkPersistObjectByAction {
 public:
  static constexpr uint8_t kClassID = 22;
  static constexpr std::string_view kClassName = "RkPersistRecStorage";

  RkPersistRecStorage(Ref<IRkPacketStorage> storage, int32_t id);
  ~RkPersistRecStorage() override;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  void OnPersistAction(RkPersistAction& action) override;

  // Raises unless `row_id` is valid, as does every operation that takes one.
  static void CheckRecNo(int32_t row_id);

  // False, and an empty `rec`, when there is no such row. A hollow id raises, unless the row is
  // read to be changed: then it has none.
  bool ReadRecord(int32_t row_id, RkDBBinaryRec& rec, RkRowAccess access = RkRowAccess::kRead);

  // Lends the bytes of the row to `use`, which must not call into a container or the host. False
  // when there is no such row, as for `ReadRecord`.
  template <class Use>
  bool ViewRecord(int32_t row_id, Use&& use, RkRowAccess access = RkRowAccess::kRead) {
    const int32_t locator = Locator(row_id, access);
    if (IsOverflow(locator)) {
      use(AsBytes(ReadOverflow(locator)));
    } else if (locator != 0) {
      use(PacketReader(*Storage(), locator).bytes());
    }
    return locator != 0;
  }

  // Replaces any row there; an empty `rec` deletes it. A failure leaves the old row.
  void WriteRecord(int32_t row_id, const RkDBBinaryRec& rec);

  // Nothing happens when there is no such row, unless the id is hollow: then it becomes free.
  void DeleteRecord(int32_t row_id);

  int32_t LowestFreeId();

  // Stores the row under the lowest free id, and returns that.
  int32_t AppendRecord(const RkDBBinaryRec& rec);

  // A temporary set of the ids that are not free, hollow ones included.
  Ref<IRkBitArray> GetExistingRows();

  // One for each row that was ever stored, and one for each that was deleted or replaced.
  int64_t ChangeCount() const { return static_cast<int64_t>(change_count_); }

 private:
  static constexpr bool IsOverflow(int32_t locator) { return locator < 0; }

  int32_t Locator(int32_t row_id, RkRowAccess access = RkRowAccess::kRead);
  int32_t DirectoryLength();
  bool IsHollow(int32_t row_id);
  Ref<RkPersistBitArray> FindHollowRows();
  Ref<RkPersistBitArray> FreeRowsOfCopy();

  void EnterRow(int32_t row_id, int32_t locator);
  void SwitchRow(int32_t row_id, int32_t locator);
  void MarkChange(int32_t row_id);

  int32_t StoreBytes(std::string_view bytes);
  void DropBytes(int32_t locator) noexcept;
  int32_t CopyBytesTo(const Ref<IRkPacketStorage>& target, int32_t locator);
  Ref<RkPersistDataFile> OpenOverflow(int32_t locator);
  std::string ReadOverflow(int32_t locator);

  Ref<RkPersistDataFile> directory_;
  Ref<RkPersistBitArray> free_rows_;
  uint64_t change_count_ = 0;
  int32_t change_key_ = 0;  // unless 0, each changed row is noted in that set of `change_sets_`
  Ref<RkPersistBitStorage> change_sets_;
  bool may_have_free_rows_ = true;  // false spares an append the look into `free_rows_`
};

}  // namespace rkdb
