#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "fulltext/engine/objects/bit_id.h"
#include "fulltext/engine/objects/qel_object.h"
#include "fulltext/engine/objects/virtual_file.h"
#include "platform/bytes.h"

namespace rkdb {

enum TIndexLockState : uint8_t {
  lsActive,   // updates are applied at once
  lsLocked,   // updates are deferred until the index is unlocked
  lsDropped,  // the content is gone, and updates are ignored
  lsInvalid,  // the content must be rebuilt, and updates are ignored
};

// An index that can defer its updates, and be filled in one bulk load.
//
// While it is locked, `Changed` collects the records that changed and the journal what they held
// before. Unlocking feeds both to a bulk load. A dropped or invalid index becomes active again
// only through a bulk load.
class TAbstractLockingIndex : public TQelObject {
 public:
  using TQelObject::TQelObject;

  TIndexLockState LockState() const { return lock_state_; }
  bool BulkLoading() const { return bulk_loading_; }

  // An index that cannot defer stays active when asked to lock; a dropped one that is asked to be
  // active becomes invalid. Leaving the active or locked state for those two erases the index.
  void SetLockState(TIndexLockState state);

  // Unlocks a locked index. It ends up invalid when the deferred work cannot be collected.
  void CommitLock(const TPercentCallBack& progress);

  // Opens a bulk load. An invalid index is emptied first, and stays invalid meanwhile.
  void StartBulk();

  // Gives up the bulk load, which leaves the index invalid.
  void AbortBulk();

  // Applies the bulk load, which leaves the index active. One that is stopped or fails leaves it
  // dropped; the failure is logged, not raised.
  void FinishBulk(const TPercentCallBack& progress);

 protected:
  // Deletes the start packet, the lock header and the deferred work, and leaves the index dropped.
  // Each class erases its own parts first.
  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;

  // With `lock`: whether the index can defer its updates. Without: feeds the deferred work to the
  // open bulk load, and answers whether to go on.
  virtual bool SwitchLock(bool /*lock*/, const TPercentCallBack& /*progress*/) { return false; }

  virtual void BeginBulk() = 0;
  virtual void CancelBulk() = 0;

  // False when `progress` stopped it.
  virtual bool EndBulk(const TPercentCallBack& progress) = 0;

  // The lock state as one ID, which each class keeps in its start packet. Saving replaces the
  // header that was loaded or saved before.
  void LoadLockHeader(int32_t id);
  int32_t SaveLockHeader();
  int32_t StoreLockHeaderTo(TAbstractPacketContainer& target);

  // Locked, and not in the bulk load that unlocks.
  bool Deferring() const { return lock_state_ == lsLocked && !bulk_loading_; }

  // These three are for a locked index. Each class lays out its own journal entries;
  // `replay_entry` takes one off the front of the bytes. Replaying erases the journal.
  BitID& Changed() const { return *changed_; }
  void AppendToJournal(std::string_view entry);
  void ReplayJournal(const std::function<void(ByteCursor&)>& replay_entry);

 private:
  void Lock();
  void LeaveBulk(TIndexLockState state);
  void EraseInto(TIndexLockState state);
  void OpenDeferredWork(int32_t journal_id, int32_t changed_id);
  void DiscardDeferredWork();

  Ref<VirtualFile> journal_;
  Ref<BitID> changed_;
  TIndexLockState lock_state_ = lsActive;
  bool bulk_loading_ = false;
  int32_t header_packet_ = 0;
};

}  // namespace rkdb
