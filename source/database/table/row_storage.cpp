#include "database/table/row_storage.h"

#include <rkdb/table.h>

#include <limits>
#include <utility>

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

}  // namespace

RkPersistRecStorage::RkPersistRecStorage(Ref<IRkPacketStorage> storage, int32_t id)
    : RkPersistObjectByAction(std::move(storage), id) {}

RkPersistRecStorage::~RkPersistRecStorage() = default;

void RkPersistRecStorage::CheckRecNo(int32_t row_id) {
  RaiseFmtIf(!IsValidRowId(row_id), "Invalid nRec: %x", row_id);
}

// An id that the directory reaches without a locator must be free, or the store would list a row
// that it cannot read.
int32_t RkPersistRecStorage::Locator(int32_t row_id) {
  CheckRecNo(row_id);
  const int32_t locator = directory_->GetLong(row_id - 1);
  RaiseFmtIf(locator == 0 && row_id <= DirectoryLength() && !free_rows_->GetBit(row_id),
             "Row %d is neither stored nor listed as free", row_id);
  return locator;
}

int32_t RkPersistRecStorage::DirectoryLength() {
  const int32_t length = directory_->HowLongs();
  CheckRange(length, 0, kMaxRowId);
  return length;
}

bool RkPersistRecStorage::ReadRecord(int32_t row_id, RkDBBinaryRec& rec) {
  rec.Data.clear();
  return ViewRecord(row_id, [&](ByteView bytes) { rec.Data = AsChars(bytes); });
}

void RkPersistRecStorage::WriteRecord(int32_t row_id, const RkDBBinaryRec& rec) {
  if (rec.Data.empty()) return DeleteRecord(row_id);
  const int32_t old_locator = Locator(row_id);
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

void RkPersistRecStorage::DeleteRecord(int32_t row_id) {
  const int32_t locator = Locator(row_id);
  if (locator == 0) return;
  MarkModified();
  SwitchRow(row_id, 0);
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

// Gives a free id a locator, or frees an id with 0. Its bit and its word change together.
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
  action.PersistChild(free_rows_);
  action.PersistChild(change_sets_);
  if (action.Kind() != paCopyTo) return;
  const Ref<IRkPacketStorage> target = action.TargetStorage();
  RelinkCopiedTable(*directory_, target, directory_id, [&](int32_t /*index*/, int32_t locator) {
    return CopyBytesTo(target, locator);
  });
}

}  // namespace rkdb
