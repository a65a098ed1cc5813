#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>
#include <map>

#include "frame/conversions.h"
#include "storage/pages/locked_page.h"
#include "storage/pages/page_storage.h"
#include "storage/pages/transaction_header.h"

namespace rkdb {

// Transactions over another page storage, by shadow paging. A map leads from the logical pages that
// callers see to physical ones. The first write to a logical page in a transaction goes to a copy;
// a commit writes the map to fresh pages and then a header that names them.
//
// No page that the last commit's header names is ever overwritten, nor is any that the header
// before names until a commit's header is written, so after a crash the storage reopens at a
// commit. After a failure the changes are still pending.
class RkTransactedPageStorage final : public Implements<IRkPageStorage> {
 public:
  // While this option is not 0, neither `Flush` nor the release commits.
  static constexpr int32_t kNoCommitOption = 1;

  // Opens at the last commit; formats a storage that is empty. When the map that the chosen header
  // leads to cannot be read, raises as `RaiseUnreadable` does.
  explicit RkTransactedPageStorage(Ref<IRkPageStorage> page_storage);

  int32_t GetPageSize() override { return kPageSize; }
  bool GetReadOnly() override { return page_storage_->GetReadOnly(); }
  int32_t GetPageCount() override { return Count32(page_map_); }
  void SetPageCount(int32_t count) override;

  // Whoever holds a page for reading while it is copied goes on seeing the old bytes.
  ByteSpan LockPage(int32_t index, bool for_write) override;
  void UnLockPage(int32_t index) override;
  ByteView PeekPage(int32_t index) const noexcept override;

  // Commits. Raises while pages are locked.
  void Flush() override;

  void SetOption(int32_t option, int32_t value) override;

  // For the user that reads the state further: the header that the storage opened at, and the one
  // it passed over. The user reports it, by `LogPassedOver` or `RaiseUnreadable`, once it knows
  // whether that state can be read.
  const RkHeaderChoice& OpenedAt() const { return opened_at_; }

  // Gives up the changes since the last commit for good: from now on `Flush` raises.
  void Abandon() noexcept { abandoned_ = true; }
  void CheckNotAbandoned() const;
  bool IsAbandoned() const noexcept { return abandoned_; }

  // Whether a page has changed since the last commit.
  bool IsModified() const noexcept { return modified_; }

 private:
  // Commits, and cuts the free pages off the end.
  void BeforeDestruction() noexcept override;

  void Format();
  void Load();
  void LoadMap(ByteView headers);
  void Claim(int32_t page);

  int32_t LowestFreePage();
  int32_t AllocPhysPage();
  void FreeFrom(RkIntArray& pages, size_t first);
  void CopyOnWrite(int32_t index);

  ByteSpan MapSection(int32_t number);
  void WriteMap();
  void SwitchHeader();

  const Ref<IRkPageStorage> page_storage_;

  // Sets of physical pages.
  const Ref<IRkBitArray> free_pages_;
  const Ref<IRkBitArray> new_pages_;       // no header names them, so they are written in place
  const Ref<IRkBitArray> released_pages_;  // free once the next commit has succeeded

  RkIntArray page_map_;
  RkIntArray map_pages_;        // those named by the header written last
  RkIntArray next_map_pages_;   // those of a commit that has not yet come to its header
  int32_t current_header_ = 0;  // that of the last commit known to have succeeded
  int32_t generation_ = 0;      // its generation
  RkHeaderChoice opened_at_;

  RkIntArray locks_;                        // the logical page of each lock that is held
  std::map<int32_t, LockedPage> outdated_;  // old copies that are still being read, by logical page

  bool modified_ = false;
  bool no_commit_ = false;
  bool abandoned_ = false;
};

}  // namespace rkdb
