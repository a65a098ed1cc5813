#include "database/table/row_storage.h"

#include <rkdb/table.h>

#include <limits>
#include <utility>
#include <vector>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "storage/bitsets/bit_storage.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/objects/id_table.h"

namespace rkdb {
namespace {

constexpr int32_t kOverflowFlag = std::numeric_limits<int32_t>::min();
constexpr size_t kMaxRowSize = std::numeric_limits<int32_t>::max();
constexpr size_t kIdsPerBatch = 4096;

}  // namespace

RkPersistRecStorage::RkPersistRecStorage(Ref<IRkPacketStorage> storage, int32_t id)
    : RkPersistObjectByAction(std::move(storage), id) {}

RkPersistRecStorage::~RkPersistRecStorage() = default;

void RkPersistRecStorage::CheckRecNo(int32_t row_id) {
  RaiseFmtIf(!IsValidRowId(row_id), "Invalid nRec: %x", row_id);
}

// A hollow id has lost its row, which is not to be taken for one that was deleted. Only a change
// may find no row there.
int32_t RkPersistRecStorage::Locator(int32_t row_id, RkRowAccess access) {
  CheckRecNo(row_id);
  const int32_t locator = directory_->GetLong(row_id - 1);
  RaiseFmtIf(locator == 0 && access == RkRowAccess::kRead && IsHollow(row_id),
             "Row %d is neither stored nor listed as free", row_id);
  return locator;
}

// For an id without a locator.
bool RkPersistRecStorage::IsHollow(int32_t row_id) {
  return row_id <= DirectoryLength() && !free_rows_->GetBit(row_id);
}

int32_t RkPersistRecStorage::DirectoryLength() {
  const int32_t length = directory_->HowLongs();
  CheckRange(length, 0, kMaxRowId);
  return length;
}

bool RkPersistRecStorage::ReadRecord(int32_t row_id, RkDBBinaryRec& rec, RkRowAccess access) {
  rec.Data.clear();
  return ViewRecord(
      row_id, [&](ByteView bytes) { rec.Data = AsChars(bytes); }, access);
}

void RkPersistRecStorage::WriteRecord(int32_t row_id, const RkDBBinaryRec& rec) {
  if (rec.Data.empty()) return DeleteRecord(row_id);
  const int32_t old_locator = Locator(row_id, RkRowAccess::kChange);
  MarkModified();
  const int32_t locator = StoreBytes(rec.Data);
  try {
    old_locator == 0 ? EnterRow(row_id, locator) : directory_->SetLong(row_id - 1, locator);
  } catch (...) {
    DropBytes(locator);
    throw;
  }
  MarkChange(row_id);
  if (old_locator == 0) return;
  MarkChange(row_id);  // the replaced row counts too, as one that went
  DropBytes(old_locator);
}

// No row goes from a hollow id, so no change is counted.
void RkPersistRecStorage::DeleteRecord(int32_t row_id) {
  const int32_t locator = Locator(row_id, RkRowAccess::kChange);
  if (locator == 0 && !IsHollow(row_id)) return;
  MarkModified();
  SwitchRow(row_id, 0);
  if (locator == 0) return;
  MarkChange(row_id);
  DropBytes(locator);
}

int32_t RkPersistRecStorage::AppendRecord(const RkDBBinaryRec& rec) {
  const int32_t row_id = LowestFreeId();
  WriteRecord(row_id, rec);
  return row_id;
}

Ref<IRkBitArray> RkPersistRecStorage::GetExistingRows() {
  const auto rows = RkAllocTemporaryBitArray();
  rows->SetRange(1, DirectoryLength(), true);
  RkCheckPacketsFit(*Storage(), rows->Combine(free_rows_, boAndNot)->Count());
  return rows;
}

// The ids that are neither free nor stored: the listed ones, less those that the directory stores.
Ref<RkPersistBitArray> RkPersistRecStorage::FindHollowRows() {
  const auto hollow = RkAllocTemporaryBitArray();
  hollow->SetRange(1, DirectoryLength(), true);
  hollow->Combine(free_rows_, boAndNot);
  std::vector<int32_t> clear_stored;  // ~id clears the bit of that id
  const auto put = [&] {
    hollow->PutBits(clear_stored);
    clear_stored.clear();
  };
  directory_->ForEachNonZeroLong([&](int32_t index, int32_t /*locator*/) {
    clear_stored.push_back(~(index + 1));
    if (clear_stored.size() == kIdsPerBatch) put();
  });
  put();
  return hollow->First() < 0 ? nullptr : hollow;
}

// A copy lists the hollow ids as free, so that copying mends a store that has any. It reads the
// whole directory, as the copy of the rows does anyway.
Ref<RkPersistBitArray> RkPersistRecStorage::FreeRowsOfCopy() {
  const Ref<RkPersistBitArray> hollow = FindHollowRows();
  if (!hollow) return free_rows_;
  const auto free_rows = RkAllocTemporaryBitArray();
  free_rows->Combine(free_rows_, boOr)->Combine(hollow, boOr);
  return free_rows;
}

int32_t RkPersistRecStorage::LowestFreeId() {
  const int32_t row_id = may_have_free_rows_ ? free_rows_->First() : -1;
  may_have_free_rows_ = row_id >= 0;
  if (row_id < 0) return DirectoryLength() + 1;
  RaiseFmtIf(Locator(row_id) != 0, "Row %d is stored, but listed as free", row_id);
  return row_id;
}

// A failure may leave free bits beyond the end of the directory, where every id is free anyway.
void RkPersistRecStorage::EnterRow(int32_t row_id, int32_t locator) {
  const int32_t next_id = DirectoryLength() + 1;
  if (row_id > next_id) {
    may_have_free_rows_ = true;
    free_rows_->SetRange(next_id, row_id - 1, true);
  }
  SwitchRow(row_id, locator);
}

// Gives a free or hollow id a locator, or frees an id with 0. Its bit and its word change together.
void RkPersistRecStorage::SwitchRow(int32_t row_id, int32_t locator) {
  const auto set_free = [&](bool free) {
    may_have_free_rows_ |= free;
    if (may_have_free_rows_) free_rows_->SetBit(row_id, free);
  };
  set_free(locator == 0);
  try {
    directory_->SetLong(row_id - 1, locator);
  } catch (...) {
    RunOrLog("Restoring a row id", [&] { set_free(locator != 0); });
    throw;
  }
}

void RkPersistRecStorage::MarkChange(int32_t row_id) {
  ++change_count_;
  if (change_key_ != 0) change_sets_->SetBit(change_key_, row_id, true);
}

// Returns the locator.
int32_t RkPersistRecStorage::StoreBytes(std::string_view bytes) {
  if (std::ssize(bytes) <= Storage()->GetMaxPacketSize()) {
    return Storage()->AddPacket(AsBytes(bytes));
  }
  RaiseIf(bytes.size() > kMaxRowSize, "The row is too long");
  const auto file = MakeRef<RkPersistDataFile>(Storage(), kCreateNew);
  file->Write(0, bytes.data(), Count32(bytes));
  return file->Save() | kOverflowFlag;
}

// Nothing refers to these bytes any more. Raising would keep the listeners from hearing of a change
// that is made, so a failure only costs their space; a safe container reports it at its commit.
void RkPersistRecStorage::DropBytes(int32_t locator) noexcept {
  try {
    IsOverflow(locator) ? OpenOverflow(locator)->Erase() : Storage()->DeletePacket(locator);
  } catch (...) {
    LogCurrentException("Freeing the space of a row");
    Storage()->Abandon();
  }
}

int32_t RkPersistRecStorage::CopyBytesTo(const Ref<IRkPacketStorage>& target, int32_t locator) {
  if (IsOverflow(locator)) return OpenOverflow(locator)->StoreInstanceTo(target) | kOverflowFlag;
  return target->AddPacket(AsBytes(RkReadPacketString(*Storage(), locator)));
}

// A row is written from end to end, so its file has no holes and fits into the container.
Ref<RkPersistDataFile> RkPersistRecStorage::OpenOverflow(int32_t locator) {
  auto file = MakeRef<RkPersistDataFile>(Storage(), locator & ~kOverflowFlag);
  RaiseFmtIf(!file->IsDense() || file->Size() > RkContainerSize(*Storage()),
             "Invalid stored length: %d", file->Size());
  return file;
}

std::string RkPersistRecStorage::ReadOverflow(int32_t locator) {
  const auto file = OpenOverflow(locator);
  std::string bytes(file->Size(), '\0');
  file->Read(0, bytes.data(), file->Size());
  return bytes;
}

void RkPersistRecStorage::OnPersistAction(RkPersistAction& action) {
  if (action.Kind() == paDelete) {
    directory_->ForEachNonZeroLong(
        [this](int32_t index, int32_t /*locator*/) { DeleteRecord(index + 1); });
  }
  action.PersistValue(change_count_);
  action.PersistValue(change_key_);
  const int32_t directory_id = action.PersistChild(directory_);
  if (action.Kind() == paCopyTo) {
    Ref<RkPersistBitArray> free_rows = FreeRowsOfCopy();
    action.PersistChild(free_rows);
  } else {
    action.PersistChild(free_rows_);
  }
  action.PersistChild(change_sets_);
  if (action.Kind() != paCopyTo) return;
  const Ref<IRkPacketStorage> target = action.TargetStorage();
  RelinkCopiedTable(*directory_, target, directory_id, [&](int32_t /*index*/, int32_t locator) {
    return CopyBytesTo(target, locator);
  });
}

}  // namespace rkdb
