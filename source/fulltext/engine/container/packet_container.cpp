/*
 * Keeps packets in pages that are described by directory pages, the first of them page 0, and
 * caches the root cells in `roots_`. Opening settles how many pages were committed, lays out a
 * storage that has too few, makes sure of the system packets on page 1, and only then loads the
 * roots. Afterwards `SetRoot` changes memory alone, and `Commit` brings the roots, the page count
 * and the flush together. `modified_` and `roots_dirty_` tell it what there is to write.
 */
#include "fulltext/engine/container/packet_container.h"

#include <string>
#include <string_view>
#include <utility>

#include "frame/errors.h"
#include "fulltext/engine/qel_lock.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

// A directory page has an entry for each page of its group. The first directory keeps the page
// count in place of its own entry.
constexpr size_t kEntrySize = 8;
// The count fills bytes 2 to 5, so the used field of entry 0, at bytes 4 and 5, holds its upper
// half.
constexpr size_t kPageCountOffset = 2;

// Entry 3, for example, starts at byte 24, with its used field at 28 and its flag at 30.
constexpr size_t UsedOffset(int32_t entry) { return entry * kEntrySize + 4; }
constexpr size_t FlagOffset(int32_t entry) { return entry * kEntrySize + 6; }

constexpr int32_t kSystemPage = 1;
constexpr int32_t kLeastPageCount = kSystemPage + 1;
constexpr int32_t kBannerID = MakePacketID(kSystemPage, 1);
// These numbers are fixed, so the banner has to be added to page 1 before the roots.
constexpr int32_t kRootsID = MakePacketID(kSystemPage, 2);

constexpr std::string_view kBanner =
    "\r\n* Qel Database Engine v2.1 *\r\n* Questions: ask the rkdbcore maintainers *\r\n";
constexpr std::string_view kNoSystemPacket = "Cannot allocate system packet";

}  // namespace

TPacketContainerV01::TPacketContainerV01(Ref<IRkPageStorage> page_storage)
    : PagedContainer(std::move(page_storage), /*first_page=*/0) {}

void TPacketContainerV01::AfterConstruction() {
  const QelLock lock;
  const int32_t page_size = page_storage_->GetPageSize();
  RaiseFmtIf(page_size != kPageSize, "Invalid device page size: %d but not %d", page_size,
             kPageSize);
  const int32_t committed = CommittedPageCount();
  // A count of 0 or 1 leaves no room for page 1. `Format` stores no count itself, so a new
  // container that is closed before its first commit is formatted again at the next opening for
  // writing.
  if (committed < kLeastPageCount) Format();
  RequireSystemPackets();
  CopyBytes(PacketReader(*this, kRootsID).bytes(), BytesOf(roots_));

  // Only now, so that a file which is no container keeps its length.
  if (committed >= kLeastPageCount && committed < page_storage_->GetPageCount()) {
    page_storage_->SetPageCount(committed);
    Commit();
  }
}

int32_t TPacketContainerV01::GetRoot(uint8_t index) {
  const QelLock lock;
  return roots_[index];
}

void TPacketContainerV01::SetRoot(uint8_t index, int32_t value) {
  const QelLock lock;
  // Writing the value that a cell already has leaves the flag as it was.
  if (std::exchange(roots_[index], value) != value) roots_dirty_ = true;
}

int32_t TPacketContainerV01::AddPacket(ByteView data) {
  return data.empty() ? 0 : PagedContainer::AddPacket(data);
}

void TPacketContainerV01::Commit() {
  Guarded([this] {
    // The roots come before the page count, because `RequireSystemPackets` may have to make the
    // packets and thereby set `modified_`.
    if (roots_dirty_) {
      RequireSystemPackets();
      PacketWriter packet(*this, kRootsID);
      CopyBytes(BytesOf(roots_), packet.bytes());
      packet.Release();
      // Cleared only after the writer is released, so that a failure before this point leaves the
      // roots due for the next commit.
      roots_dirty_ = false;
    }
    if (modified_) {
      LockedPage directory = LockFirstDirectory(kForWriting);
      StoreLE<int32_t>(directory.bytes(), kPageCountOffset, page_storage_->GetPageCount());
      directory.Release();
    }
    page_storage_->Flush();
    // A flush that raises skips this line, and the next commit then stores the count again.
    modified_ = false;
  });
}

void TPacketContainerV01::MarkModified() {
  RaiseIf(read_only_, "PacketStorage is ReadOnly");
  modified_ = true;
}

int32_t TPacketContainerV01::LoadUsed(ByteView directory, int32_t entry) const {
  return LoadLE<uint16_t>(directory, UsedOffset(entry));
}

void TPacketContainerV01::StoreUsed(ByteSpan directory, int32_t entry, int32_t used) const {
  StoreLE<uint16_t>(directory, UsedOffset(entry), used);
  // A page that becomes empty loses its flag too.
  if (used == 0) StoreLE<uint16_t>(directory, FlagOffset(entry), 0);
}

std::optional<int32_t> TPacketContainerV01::ChoosePage(const FillSummary& fill,
                                                       int32_t need) const {
  return fill.LastFitOfFirstGroup(need);
}

LockedPage TPacketContainerV01::LockFirstDirectory(bool for_write) {
  return LockedPage(*page_storage_, 0, for_write);
}

// 0 for a storage that has seen no commit. One that has lost committed pages is refused: their IDs
// are still in use, and would be handed out again.
int32_t TPacketContainerV01::CommittedPageCount() {
  const int32_t actual = page_storage_->GetPageCount();
  if (actual == 0) return 0;
  const auto stored = LoadLE<int32_t>(LockFirstDirectory(kForReading).bytes(), kPageCountOffset);
  // With 10 pages and a stored count of 8, a writable container goes on with 8 and drops the other
  // two later; a read-only one cannot cut them off and refuses. A stored 12 is refused in both
  // modes.
  RaiseIf(stored != actual && read_only_, "Try to open corrupted DB file in ReadOnly mode");
  RaiseIf(stored < 0 || stored > actual, "PacketStorage: invalid page count");
  return stored;
}

void TPacketContainerV01::Format() {
  // Comes first, so that a read-only container raises before its length or contents change.
  MarkModified();
  page_storage_->SetPageCount(kLeastPageCount);
  for (int32_t page = 0; page < kLeastPageCount; ++page) {
    // The storage may already have pages with old bytes, and the system packets are looked for on
    // page 1 right after this.
    FillBytes(LockedPage(*page_storage_, page, kForWriting).bytes(), 0);
  }
}

void TPacketContainerV01::RequireSystemPackets() {
  const int32_t size = RkGetPacketSize(*this, kRootsID);
  if (size == 0) return MakeSystemPackets();
  // The cells take 256 * 4 = 1024 bytes; 0 means that the packet is missing, and any other size is
  // damage.
  RaiseIf(size != sizeof roots_, "Corrupted system packet");
}

void TPacketContainerV01::MakeSystemPackets() {
  MarkModified();
  // A banner without roots is refused, since the new banner could not take packet number 1 then.
  RaiseIf(RkGetPacketSize(*this, kBannerID) != 0, kNoSystemPacket);
  // The text follows a length byte, which is 77 here.
  AddRecordToPage(kSystemPage, AsBytes(static_cast<char>(kBanner.size()) + std::string(kBanner)));
  // Empty cells rather than `roots_`, which may hold unsaved values when `Commit` is the caller;
  // it copies them in afterwards.
  decltype(roots_) no_roots{};
  const int32_t roots_id = AddRecordToPage(kSystemPage, BytesOf(no_roots));
  StoreLE<uint16_t>(LockFirstDirectory(kForWriting).bytes(), FlagOffset(kSystemPage), 1);
  RaiseIf(roots_id != kRootsID, kNoSystemPacket);
}

}  // namespace rkdb
