/*
 * Runs the lock states of an index, its deferred work and its bulk load. `Lock` opens an empty
 * journal and an empty set of changed records; `CommitLock` opens a bulk load, lets `SwitchLock`
 * feed the deferred work to it and then applies it. The state and the bulk flag change together in
 * `LeaveBulk`, and erasing goes through `EraseInto`. The lock header stores all this as one ID,
 * with a packet only while the index is locked.
 */
#include "fulltext/engine/indexes/locking_index.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {
namespace {

// Only a locked index has a header packet; each other state has an ID that stands for it.
constexpr int32_t kActiveHeader = 0;
// As signed numbers these two are negative, so they cannot be mistaken for a packet ID, which
// `LoadLockHeader` requires to be positive.
constexpr auto kDroppedHeader = static_cast<int32_t>(0x80000001);
constexpr auto kInvalidHeader = static_cast<int32_t>(0x80000002);

// One byte of state and two IDs of four bytes, in the order that `AddHeaderPacket` writes.
constexpr size_t kHeaderSize = 9;

// The journal starts with the number of its entries.
constexpr int32_t kFirstJournalEntry = sizeof(int32_t);

// Not for `lsLocked`, which would come out as the invalid ID.
int32_t HeaderWithoutPacket(TIndexLockState state) {
  if (state == lsActive) return kActiveHeader;
  return state == lsDropped ? kDroppedHeader : kInvalidHeader;
}

int32_t AddHeaderPacket(IRkPacketStorage& storage, int32_t journal_id, int32_t changed_id) {
  std::string header;
  AppendLE<uint8_t>(header, lsLocked);
  AppendLE<int32_t>(header, journal_id);
  AppendLE<int32_t>(header, changed_id);
  return storage.AddPacket(AsBytes(header));
}

}  // namespace

void TAbstractLockingIndex::SetLockState(TIndexLockState state) {
  CheckRange(state, lsActive, lsInvalid);
  if (state == lock_state_) return;
  MarkModified();
  if (lock_state_ == lsDropped || lock_state_ == lsInvalid) {
    // Asking to lock changes nothing here: a dropped index stays dropped and an invalid one
    // invalid.
    if (state != lsLocked) lock_state_ = state == lsDropped ? lsDropped : lsInvalid;
  } else if (state == lsLocked) {
    Lock();
  } else if (state == lsActive) {
    CommitLock({});
  } else {
    EraseInto(state);
  }
}

void TAbstractLockingIndex::Lock() {
  if (!SwitchLock(true, {})) return;
  // An unlock that failed may have left its journal and set open; the new lock must start from
  // empty ones.
  DiscardDeferredWork();
  OpenDeferredWork(0, 0);
  lock_state_ = lsLocked;
}

void TAbstractLockingIndex::CommitLock(const TPercentCallBack& progress) {
  if (lock_state_ != lsLocked) return;
  MarkModified();
  // The bulk load opens while the state is still `lsLocked`. That turns `Deferring` false, so what
  // `SwitchLock` feeds in is not deferred a second time.
  StartBulk();
  bool collected = false;
  try {
    collected = SwitchLock(false, progress);
  } catch (...) {
    AbortBulk();
    throw;
  }
  if (!collected) return AbortBulk();
  FinishBulk(progress);
  DiscardDeferredWork();
}

void TAbstractLockingIndex::StartBulk() {
  if (bulk_loading_) return;
  if (lock_state_ == lsInvalid) EraseInto(lsInvalid);
  BeginBulk();
  bulk_loading_ = true;
}

void TAbstractLockingIndex::AbortBulk() {
  if (!bulk_loading_) return;
  LeaveBulk(lsInvalid);
  CancelBulk();
}

void TAbstractLockingIndex::FinishBulk(const TPercentCallBack& progress) {
  if (!bulk_loading_) return;
  bool applied = false;
  // An exception from `EndBulk` is logged and leaves `applied` false, so a failure ends like a
  // stop: the index is erased and dropped.
  RunOrLog(Format("Bulk load of %s", ClassName()), [&] { applied = EndBulk(progress); });
  LeaveBulk(lsActive);
  if (!applied) EraseInto(lsDropped);
}

void TAbstractLockingIndex::LeaveBulk(TIndexLockState state) {
  bulk_loading_ = false;
  // Ending in the state it began with, as when an active index is bulk loaded, does not by itself
  // mark the index modified.
  if (std::exchange(lock_state_, state) != state && !IsReadOnly()) SetModifiedFlag(true);
}

// The state comes first too: an index whose erasing fails half-way must not pass for active.
void TAbstractLockingIndex::EraseInto(TIndexLockState state) {
  lock_state_ = state;
  Erase();
  // `DoDelete` leaves `lsDropped` behind, so an index erased into `lsInvalid` needs its state set
  // again.
  lock_state_ = state;
}

void TAbstractLockingIndex::OpenDeferredWork(int32_t journal_id, int32_t changed_id) {
  // The journal is opened last here and discarded first below, so that an open journal has its set
  // beside it, as `CheckModified` expects.
  changed_ = Own(Container()->NewBitID(changed_id));
  journal_ = Own(Container()->NewVirtualFile(journal_id));
}

void TAbstractLockingIndex::DiscardDeferredWork() {
  QelDiscard(std::move(journal_));
  QelDiscard(std::move(changed_));
}

void TAbstractLockingIndex::AppendToJournal(std::string_view entry) {
  // The first entry goes to offset 4, past the count. With entries of 6 bytes, the second goes to
  // offset 10. The count is raised only after the entry is written, so it never covers one that
  // failed.
  journal_->Write(std::max(journal_->GetSize(), kFirstJournalEntry), AsBytes(entry));
  journal_->WriteInt(0, static_cast<int32_t>(journal_->ReadInt(0) + int64_t{1}));
}

void TAbstractLockingIndex::ReplayJournal(const std::function<void(ByteCursor&)>& replay_entry) {
  const std::string journal = journal_->ReadAll();
  if (journal.empty()) return;
  ByteCursor cursor(AsBytes(journal));
  // Entries carry no length, so `replay_entry` must take exactly its own bytes, or the next one is
  // read from the wrong place. If it raises, the journal is kept.
  for (auto left = cursor.Read<int32_t>(); left > 0; --left) replay_entry(cursor);
  journal_->Erase();
}

void TAbstractLockingIndex::LoadLockHeader(int32_t id) {
  for (const TIndexLockState state : {lsActive, lsDropped, lsInvalid}) {
    if (id != HeaderWithoutPacket(state)) continue;
    lock_state_ = state;
    return;
  }
  std::array<std::byte, kHeaderSize> header{};
  const bool whole = id > 0 && Container()->ReadPacket(id, header) >= Count32(header);
  ByteCursor cursor(header);
  const auto state = cursor.Read<uint8_t>();
  RaiseFmtIf(!whole || state > lsInvalid, "Incorrect lock header of %s", ClassName());
  header_packet_ = id;
  lock_state_ = static_cast<TIndexLockState>(state);
  const auto journal_id = cursor.Read<int32_t>();
  if (lock_state_ == lsLocked) OpenDeferredWork(journal_id, cursor.Read<int32_t>());
}

int32_t TAbstractLockingIndex::SaveLockHeader() {
  // The field is cleared before the packet is deleted, so the same packet cannot be deleted twice.
  DeleteOwnPacket(std::exchange(header_packet_, 0));
  if (lock_state_ != lsLocked) {
    DiscardDeferredWork();  // of an unlock that failed: nothing stored would lead to it
    return HeaderWithoutPacket(lock_state_);
  }
  const int32_t journal_id = journal_->Save();
  return header_packet_ = AddHeaderPacket(*Storage(), journal_id, changed_->Save());
}

int32_t TAbstractLockingIndex::StoreLockHeaderTo(TAbstractPacketContainer& target) {
  if (lock_state_ != lsLocked) return HeaderWithoutPacket(lock_state_);
  const int32_t journal_id = journal_->StoreTo(target);
  return AddHeaderPacket(*target.Storage(), journal_id, changed_->StoreTo(target));
}

void TAbstractLockingIndex::DoDelete(int32_t id) {
  lock_state_ = lsDropped;
  DiscardDeferredWork();
  DeleteOwnPacket(std::exchange(header_packet_, 0));
  DeleteOwnPacket(id);
}

void TAbstractLockingIndex::DoRelease() {
  changed_ = nullptr;
  journal_ = nullptr;
}

bool TAbstractLockingIndex::CheckModified() {
  return ModifiedFlag() || (journal_ && (journal_->IsModified() || changed_->IsModified()));
}

}  // namespace rkdb
