/*
 * Maps logical pages to physical ones and commits by switching between two headers on physical
 * page 0. A first write moves a logical page to a free physical page, and later writes in the same
 * transaction reuse it. A commit writes the map, flushes, writes the other header and flushes
 * again; only then do the replaced pages become free. The free, new and released sets carry this
 * state between the methods, and opening rebuilds the free set from the header and its map.
 */
#include "storage/pages/transacted_page_storage.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

#include "frame/errors.h"
#include "frame/log.h"
#include "storage/bitmap/in_mem_bit_array.h"
#include "storage/pages/page_errors.h"
#include "storage/pages/transaction_header.h"

namespace rkdb {

RkTransactedPageStorage::RkTransactedPageStorage(Ref<IRkPageStorage> page_storage)
    : page_storage_(std::move(page_storage)),
      free_pages_(MakeRef<RkInMemBitArray>()),
      new_pages_(MakeRef<RkInMemBitArray>()),
      released_pages_(MakeRef<RkInMemBitArray>()) {
  RaiseIf(page_storage_->GetPageSize() != kPageSize, "Invalid page size");
  if (page_storage_->GetPageCount() == 0) Format();
  Load();
}

void RkTransactedPageStorage::BeforeDestruction() noexcept {
  // An abandoned storage must leave here, since its `Flush` would raise.
  if (no_commit_ || abandoned_ || GetReadOnly()) return;
  RunOrLog("Closing a transacted storage", [this] {
    Flush();
    // Page 0 is never in the free set, so the loop ends at 1 at the latest. With 10 pages of which
    // 7, 8 and 9 are free, the file is cut to 7. The commit comes first because it adds the
    // released pages to the set.
    int32_t count = page_storage_->GetPageCount();
    while (free_pages_->GetBit(count - 1)) --count;
    if (count < page_storage_->GetPageCount()) page_storage_->SetPageCount(count);
  });
}

void RkTransactedPageStorage::SetPageCount(int32_t count) {
  const int32_t old_count = GetPageCount();
  if (count == old_count) return;
  RefuseIfReadOnly(GetReadOnly());
  CheckRange(count, 0, kMaxLogicalPages);
  // Just the locks on pages that would vanish count: with page 1 locked, 5 pages can become 8 or
  // 2, but not 1.
  RefuseResizeIfLocked(static_cast<int32_t>(
      std::ranges::count_if(locks_, [count](int32_t index) { return index >= count; })));
  try {
    while (GetPageCount() < count) {
      page_map_.push_back(AllocPhysPage());
      new_pages_->SetBit(page_map_.back(), true);
    }
  } catch (...) {
    // Undoes the growth, so a failed call leaves the old page count.
    FreeFrom(page_map_, old_count);
    throw;
  }
  page_map_.resize(count);
  modified_ = true;
}

ByteSpan RkTransactedPageStorage::LockPage(int32_t index, bool for_write) {
  CheckRange(index, 0, GetPageCount() - 1);
  if (for_write) {
    // A page that is already new in this transaction is named by no header and is changed where it
    // lies.
    if (!new_pages_->GetBit(page_map_[index])) CopyOnWrite(index);
    modified_ = true;
  }
  LockedPage page(*page_storage_, page_map_[index], for_write);
  locks_.push_back(index);
  // The lock has to outlast this call, but it is left standing only after `locks_` has recorded
  // it.
  page.Keep();
  return page.bytes();
}

void RkTransactedPageStorage::UnLockPage(int32_t index) {
  CheckRange(index, 0, GetPageCount() - 1);
  if (const auto lock = std::ranges::find(locks_, index); lock != locks_.end()) {
    *lock = locks_.back();
    // The order of `locks_` has no meaning, so the last entry fills the gap. A page locked twice
    // has two entries.
    locks_.pop_back();
  }
  // With the last lock on the logical page, a writer's included, nobody can still be reading the
  // old copy, so its own lock ends too.
  if (!outdated_.empty() && std::ranges::count(locks_, index) == 0) outdated_.erase(index);
  page_storage_->UnLockPage(page_map_[index]);
}

ByteView RkTransactedPageStorage::PeekPage(int32_t index) const noexcept {
  if (index < 0 || index >= Count32(page_map_)) return {};
  return page_storage_->PeekPage(page_map_[index]);
}

void RkTransactedPageStorage::Flush() {
  CheckNotAbandoned();
  if (!modified_ || no_commit_) return;
  // A locked page may not have reached the file, and its holder may go on changing it.
  RaiseFmtIf(!locks_.empty(), "Cannot commit, some pages are locked (%d)", locks_.size());
  RaiseIf(generation_ == std::numeric_limits<int32_t>::max(),
          "Cannot commit, the container has run out of generations");
  // Data and map pages must reach the file before the header that names them. Otherwise a crash
  // between the two could leave a valid header that leads to unwritten pages.
  WriteMap();
  page_storage_->Flush();
  SwitchHeader();
  modified_ = false;
  // Until the new header is flushed, a crash may lead back to the old state, so its pages must not
  // be reused any earlier.
  free_pages_->Combine(released_pages_, boOr);
  released_pages_->Clear();
}

void RkTransactedPageStorage::SetOption(int32_t option, int32_t value) {
  if (option != kNoCommitOption) RaiseInvalidOption("RkTransactedPageStorage", option);
  no_commit_ = value != 0;
}

void RkTransactedPageStorage::CheckNotAbandoned() const {
  RaiseIf(abandoned_, "Cannot commit after a change that failed half-way: reopen the file");
}

void RkTransactedPageStorage::Format() {
  RaiseIf(GetReadOnly(), "PageStorage is ReadOnly");
  page_storage_->SetPageCount(1);
  LockedPage page(*page_storage_, 0, kForWriting);
  FormatHeaders(page.bytes());
  page.Release();
}

void RkTransactedPageStorage::Load() {
  const LockedPage headers(*page_storage_, 0, kForReading);
  // This stays outside the `try`: when no header is valid there is no choice to report, and that
  // error passes unchanged.
  opened_at_ = FindCurrentHeader(headers.bytes());
  try {
    LoadMap(headers.bytes());
  } catch (...) {
    RaiseUnreadable(opened_at_);
  }
}

void RkTransactedPageStorage::LoadMap(ByteView headers) {
  current_header_ = opened_at_.current;
  RkTransactedHeader header = ReadHeader(headers, current_header_);
  // Page 0 holds the headers and each logical page needs a physical one of its own, so 5 logical
  // pages take at least 6 physical ones.
  if (header.PageCount >= page_storage_->GetPageCount()) RaiseDamagedPageMap();
  generation_ = header.Generation;
  map_pages_ = std::move(header.MapPages);
  page_map_.resize(header.PageCount);

  // Everything but page 0 starts as free, and claiming then removes what the header and the map
  // name. A page named twice, or page 0, is no longer free when claimed and raises.
  free_pages_->SetRange(1, page_storage_->GetPageCount() - 1, true);
  for (int32_t number = 0; number < Count32(map_pages_); ++number) {
    Claim(map_pages_[number]);
    const LockedPage page(*page_storage_, map_pages_[number], kForReading);
    const ByteSpan section = MapSection(number);
    CopyBytes(page.bytes().first(section.size()), section);
  }
  for (const int32_t page : page_map_) Claim(page);
}

// Takes a page that the file names out of the free ones. It must exist, and be named only once.
void RkTransactedPageStorage::Claim(int32_t page) {
  if (page < 0 || page >= page_storage_->GetPageCount() || !free_pages_->GetBit(page)) {
    RaiseDamagedPageMap();
  }
  free_pages_->SetBit(page, false);
}

// The page stays free until the caller has filled it, so that a failure loses none.
int32_t RkTransactedPageStorage::LowestFreePage() {
  if (const int32_t page = free_pages_->First(); page >= 0) return page;
  const int32_t page = page_storage_->GetPageCount();
  // `Extend` is used because the underlying storage may refuse `SetPageCount` while pages are
  // locked. With 10 pages and none free, page 10 is added.
  page_storage_->Extend(page + 1);
  free_pages_->SetBit(page, true);
  return page;
}

int32_t RkTransactedPageStorage::AllocPhysPage() {
  const int32_t page = LowestFreePage();
  LockedPage fresh(*page_storage_, page, kForWriting);
  // A reused page still holds old bytes, so the four zero bytes promised for a new page are
  // written here.
  StoreLE<int32_t>(fresh.bytes(), 0, 0);
  fresh.Release();
  free_pages_->SetBit(page, false);
  return page;
}

// Gives back the tail of `pages`, which no header has named.
void RkTransactedPageStorage::FreeFrom(RkIntArray& pages, size_t first) {
  while (pages.size() > first) {
    const int32_t page = pages.back();
    pages.pop_back();
    new_pages_->SetBit(page, false);
    free_pages_->SetBit(page, true);
  }
}

void RkTransactedPageStorage::CopyOnWrite(int32_t index) {
  RefuseIfReadOnly(GetReadOnly());
  const int32_t old_page = page_map_[index];
  const int32_t new_page = LowestFreePage();
  LockedPage source(*page_storage_, old_page, kForReading);
  LockedPage copy(*page_storage_, new_page, kForWriting);
  // Up to here no set and no map entry has changed, so a failed lock or copy leaves the logical
  // page as it was.
  CopyBytes(source.bytes(), copy.bytes());

  // Unlocks go to the page that the map names, so the locks of present readers move with it, and
  // one lock of our own keeps their bytes where they are.
  const auto readers = std::ranges::count(locks_, index);
  // There is at most one old copy for a logical page: it is copied once in a transaction, and a
  // commit requires that no locks are left.
  if (readers != 0) outdated_.emplace(index, std::move(source));
  new_pages_->SetBit(new_page, true);
  // The last commit still names the old page, so it is released rather than freed.
  released_pages_->SetBit(old_page, true);
  free_pages_->SetBit(new_page, false);
  page_map_[index] = new_page;
  // If logical page 3 moves from physical 7 to 9 under two readers, 9 gains two locks and 7 loses
  // two, while the lock in `outdated_` still holds 7.
  for (auto moved = readers; moved != 0; --moved) {
    page_storage_->LockPage(new_page, kForReading);
    page_storage_->UnLockPage(old_page);
  }
}

// The part of the map that one map page holds.
ByteSpan RkTransactedPageStorage::MapSection(int32_t number) {
  // A map page holds 2048 entries. With 3000 logical pages, section 0 covers entries 0 to 2047 and
  // section 1 the remaining 952.
  const int32_t first = number * kMapPageEntries;
  const int32_t count = std::min(kMapPageEntries, GetPageCount() - first);
  return std::as_writable_bytes(std::span(page_map_).subspan(first, count));
}

void RkTransactedPageStorage::WriteMap() {
  // Map pages left by an attempt that failed before its header was written go back to the free set
  // first.
  FreeFrom(next_map_pages_, 0);
  for (int32_t number = 0; number < MapPagesFor(GetPageCount()); ++number) {
    next_map_pages_.push_back(AllocPhysPage());
    LockedPage page(*page_storage_, next_map_pages_.back(), kForWriting);
    CopyBytes(MapSection(number), page.bytes());
    page.Release();
  }
}

// Once the header is written it may reach the file even if this fails. So the new state is frozen
// before, and the old one given up only after; a second attempt overwrites the same header.
void RkTransactedPageStorage::SwitchHeader() {
  LockedPage headers(*page_storage_, 0, kForWriting);
  for (const int32_t page : map_pages_) released_pages_->SetBit(page, true);
  map_pages_ = std::exchange(next_map_pages_, {});
  // The header about to be written names these pages, so from now on a write to one must copy it,
  // even if this commit fails.
  new_pages_->Clear();
  WriteNextHeader(
      headers.bytes(), current_header_,
      {.Generation = generation_ + 1, .PageCount = GetPageCount(), .MapPages = map_pages_});
  headers.Release();
  page_storage_->Flush();
  // From header 0 at generation 5, this commit writes header 1 with generation 6. If the flush
  // raises, both fields keep their values and a retry writes header 1 with generation 6 again.
  current_header_ = 1 - current_header_;
  ++generation_;
}

}  // namespace rkdb
