#include "storage/packets/paged_container.h"

#include <algorithm>
#include <array>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {
namespace {

constexpr std::string_view kInvalidPacketID = "Invalid packet ID";

constexpr int32_t EntryOf(int32_t page) { return page % kGroupPages; }

// The page of a packet, which a fill map cannot be.
int32_t CheckedPageOf(int32_t id) {
  const int32_t page = PageOfPacket(id);
  RaiseIf(SlotOfPacket(id) == kInvalidSlot || EntryOf(page) == 0, kInvalidPacketID);
  return page;
}

}  // namespace

PagedContainer::PagedContainer(Ref<IRkPageStorage> page_storage, int32_t first_page)
    : page_storage_(std::move(page_storage)),
      read_only_(page_storage_->GetReadOnly()),
      first_page_(first_page) {}

void PagedContainer::BeforeDestruction() noexcept {
  RunOrLog("Committing a container", [this] { Commit(); });
}

void PagedContainer::SetSizeLimit(std::optional<int64_t> size) noexcept {
  const RkGlobalLock lock;
  size_limit_ = size;
}

uint64_t PagedContainer::GetFaultCount() {
  const RkGlobalLock lock;
  return fault_count_;
}

int32_t PagedContainer::AddPacket(ByteView data) {
  const RkGlobalLock lock;
  BeginAdding(std::ssize(data));
  return Guarded([&] {
    Vacancy vacancy = FindVacancy(Count32(data));
    CopyBytes(data, Put(vacancy.page, vacancy.slot, Count32(data)));
    return vacancy.id();
  });
}

int32_t PagedContainer::AllocPacket(int32_t size, ByteSpan& data) {
  RkGlobalLock lock;
  BeginAdding(size);
  return Guarded([&] {
    Vacancy vacancy = FindVacancy(size);
    data = Put(vacancy.page, vacancy.slot, size);
    vacancy.page.data.Keep();
    lock.Keep();
    return vacancy.id();
  });
}

ByteSpan PagedContainer::GetPacket(int32_t id, bool for_write) {
  if (id == 0) DebugBreakSafe();
  RkGlobalLock lock;
  return CountingFaults([&] {
    if (for_write) MarkOverwritten();
    if (for_write && id != 0) CheckWrittenWholePage(id);
    LockedPage page = LockDataPage(id == 0 ? 0 : CheckedPageOf(id), for_write);
    const ByteSpan packet = id == 0 ? ByteSpan() : Locate(id, page.bytes());
    page.Keep();
    lock.Keep();
    return packet;
  });
}

void PagedContainer::ReleasePacket(int32_t id) {
  const RkGlobalLock lock = RkGlobalLock::Adopt();
  CountingFaults([&] { page_storage_->UnLockPage(first_page_ + PageOfPacket(id)); });
}

ByteView PagedContainer::PeekPacket(int32_t id) noexcept {
  const RkGlobalLock lock;
  const ByteView page = page_storage_->PeekPage(first_page_ + PageOfPacket(id));
  if (page.empty() || IsWholePageSlot(SlotOfPacket(id))) return page;
  const RecordIndex* index = records_.Peek(PageOfPacket(id));
  return index ? index->Peek(page, SlotOfPacket(id)) : ByteView();
}

void PagedContainer::DeletePacket(int32_t id) {
  Guarded([&] {
    MarkModified();
    if (id == 0) return;
    OpenPage page = Open(CheckedPageOf(id));
    if (!PacketToDelete(page, SlotOfPacket(id)).empty()) Remove(page, SlotOfPacket(id));
  });
}

void PagedContainer::UpdatePacket(int32_t& id, ByteView data) {
  const RkGlobalLock lock;
  if (data.empty()) {
    if (id != 0) DeletePacket(id);
    id = 0;
  } else if (id == 0) {
    id = AddPacket(data);
  } else if (!Guarded([&] { return OverwriteIfSameSize(id, data); })) {
    BeginAdding(std::ssize(data));
    Guarded([&] { Replace(id, data); });
  }
}

int32_t PagedContainer::AddRecordToPage(int32_t page, ByteView data) {
  MarkModified();
  OpenPage open = Open(page);
  const std::optional<int32_t> slot =
      records_.IndexOf(page, RecordPage(open.data.bytes())).FreeSlot();
  if (!slot) RaiseDamagedRecordPage();
  CopyBytes(data, Put(open, *slot, Count32(data)));
  return MakePacketID(page, *slot);
}

void PagedContainer::BeginAdding(int64_t size) {
  Guarded([this] { MarkModified(); });
  RaiseFmtIf(size < 0 || size > kPageSize, "Invalid packet size: %d", size);
}

bool PagedContainer::OverwriteIfSameSize(int32_t id, ByteView data) {
  MarkOverwritten();
  CheckWrittenWholePage(id);
  const LockedPage page = LockDataPage(CheckedPageOf(id), kForWriting);
  const ByteSpan packet = Locate(id, page.bytes());
  if (packet.size() != data.size()) return false;
  CopyBytes(data, packet);
  return true;
}

// The old packet goes first, since its room and slot may be the ones that the new packet gets.
// Its page stays open, so that it can be put back when there is no room for the new one.
void PagedContainer::Replace(int32_t& id, ByteView data) {
  const int32_t slot = SlotOfPacket(id);
  OpenPage page = Open(PageOfPacket(id));
  const ByteSpan old = PacketToDelete(page, slot);
  std::array<std::byte, kPageSize> backup;
  CopyBytes(old, backup);
  if (!old.empty()) Remove(page, slot);
  try {
    Vacancy vacancy = FindVacancy(Count32(data));
    CopyBytes(data, Put(vacancy.page, vacancy.slot, Count32(data)));
    id = vacancy.id();
  } catch (...) {
    if (!old.empty()) CopyBytes(ByteView(backup).first(old.size()), Put(page, slot, Count32(old)));
    throw;
  }
}

// A stale or damaged ID of a whole page must not write over the records that the page has received
// since. The fill map tells a whole page from a page of records, but for one whose records have
// taken every slot: that gets the same value, and is told by its bytes. The fill map comes first,
// as it has an entry for pages beyond the end too. A page that passes is not looked at again while
// it stays whole: the row directory is written through a whole-page ID on every insert.
void PagedContainer::CheckMarkedWhole(ByteView fill_map, int32_t page) const {
  RaiseIf(UsedOf(fill_map, page) != kPageSize, kInvalidPacketID);
}

void PagedContainer::CheckNotFullOfRecords(int32_t page, RecordPage data) {
  RaiseIf(data.TakesEverySlot(), kInvalidPacketID);
  whole_pages_.set(page);
}

// No change writes more than a page holds: such an entry is damage, on which no placement or
// deletion may rest.
int32_t PagedContainer::UsedOf(ByteView fill_map, int32_t page) const {
  const int32_t used = LoadUsed(fill_map, EntryOf(page));
  RaiseIf(used > kPageSize, "PacketStorage: damaged fill map");
  return used;
}

void PagedContainer::CheckWrittenWholePage(int32_t id) {
  if (!IsWholePageSlot(SlotOfPacket(id))) return;
  const int32_t page = CheckedPageOf(id);
  if (whole_pages_[page]) return;
  CheckMarkedWhole(LockDataPage(page - EntryOf(page), kForReading).bytes(), page);
  CheckNotFullOfRecords(page, RecordPage(LockDataPage(page, kForReading).bytes()));
}

LockedPage PagedContainer::LockDataPage(int32_t page, bool for_write) {
  return LockedPage(*page_storage_, first_page_ + page, for_write);
}

PagedContainer::OpenPage PagedContainer::Open(int32_t page) {
  return {.number = page,
          .data = LockDataPage(page, kForWriting),
          .fill_map = LockDataPage(page - EntryOf(page), kForWriting)};
}

ByteSpan PagedContainer::Locate(int32_t id, ByteSpan page) {
  const int32_t slot = SlotOfPacket(id);
  const RecordPage list(page);
  if (!IsWholePageSlot(slot)) return records_.IndexOf(PageOfPacket(id), list).Find(list, slot);
  records_.Forget(PageOfPacket(id));
  return page.first(WholePageSizeOf(slot));
}

PagedContainer::Vacancy PagedContainer::FindVacancy(int32_t size) {
  if (size >= kMinWholePageSize) return {Open(FindSpace(kPageSize)), WholePageSlotFor(size)};
  for (;;) {
    OpenPage page = Open(FindSpace(kRecordHeaderSize + size));
    RecordIndex& index = records_.IndexOf(page.number, RecordPage(page.data.bytes()));
    if (const std::optional<int32_t> slot = index.FreeSlot()) return {std::move(page), *slot};
    // Tiny packets have taken every slot: the page counts as full until one of them goes. A whole
    // page has that value too, so it is not taken for one (`CheckNotFullOfRecords`).
    SetUsed(page, kPageSize);
  }
}

int32_t PagedContainer::FindSpace(int32_t need) {
  if (!fill_) fill_ = ReadFillMaps();
  const std::optional<int32_t> page = ChoosePage(*fill_, need);
  return page ? *page : AppendDataPage();
}

int32_t PagedContainer::AppendDataPage() {
  const int32_t next = page_storage_->GetPageCount() - first_page_;
  const bool starts_group = EntryOf(next) == 0;
  const int32_t page = starts_group ? next + 1 : next;
  RaiseIf(page >= kMaxContainerPages, "PacketStorage is full: a container holds at most 1 GiB");
  RaiseIf(size_limit_ && int64_t{page} * kPageSize >= *size_limit_,
          "The copy outgrows its source, which must be damaged");
  page_storage_->Extend(first_page_ + page + 1);
  fill_->SetUsed(page, 0);
  if (starts_group) FillBytes(LockDataPage(next, kForWriting).bytes(), 0);
  return page;
}

FillSummary PagedContainer::ReadFillMaps() {
  FillSummary fill;
  const int32_t count = std::min(page_storage_->GetPageCount() - first_page_, kMaxContainerPages);
  for (int32_t first = 0; first < count; first += kGroupPages) {
    const LockedPage fill_map = LockDataPage(first, kForReading);
    for (int32_t entry = 1; entry < std::min(kGroupPages, count - first); ++entry) {
      fill.SetUsed(first + entry, UsedOf(fill_map.bytes(), first + entry));
    }
  }
  return fill;
}

ByteSpan PagedContainer::Put(OpenPage& page, int32_t slot, int32_t size) {
  ByteSpan packet = page.data.bytes().first(size);
  if (IsWholePageSlot(slot)) {
    records_.Forget(page.number);
    SetUsed(page, kPageSize);
    whole_pages_.set(page.number);
  } else {
    const RecordPage list(page.data.bytes());
    RecordIndex& index = records_.IndexOf(page.number, list);
    packet = records_.Add(index, list, slot, size);
    SetUsed(page, index.used());
  }
  ++packet_count_;
  return packet;
}

// Empty when there is nothing to delete and the format lets that pass.
ByteSpan PagedContainer::PacketToDelete(OpenPage& page, int32_t slot) {
  if (IsWholePageSlot(slot)) {
    if (!whole_pages_[page.number]) {
      CheckMarkedWhole(page.fill_map.bytes(), page.number);
      CheckNotFullOfRecords(page.number, RecordPage(page.data.bytes()));
    }
    return page.data.bytes().first(WholePageSizeOf(slot));
  }
  const RecordPage list(page.data.bytes());
  const ByteSpan packet = records_.IndexOf(page.number, list).Find(list, slot);
  if (packet.empty()) OnNothingToDelete();
  return packet;
}

void PagedContainer::Remove(OpenPage& page, int32_t slot) {
  RecordPage list(page.data.bytes());
  if (IsWholePageSlot(slot)) {
    records_.Forget(page.number);
    list.Clear();
    SetUsed(page, 0);
  } else {
    RecordIndex& index = records_.IndexOf(page.number, list);
    index.Remove(list, slot);
    SetUsed(page, index.used());
  }
  if (packet_count_ > 0) --packet_count_;
}

void PagedContainer::SetUsed(OpenPage& page, int32_t used) {
  StoreUsed(page.fill_map.bytes(), EntryOf(page.number), used);
  if (fill_) fill_->SetUsed(page.number, used);
  whole_pages_.reset(page.number);
}

}  // namespace rkdb
