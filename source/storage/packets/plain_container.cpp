/*
 * Implements a container format that keeps its header, counts and roots in one start page, with
 * the packets in the pages after it. Construction formats an empty storage, then checks the start
 * page and drops pages beyond the stored count. The first change after a commit marks the start
 * page as open, and `Commit` writes the counts and checksum and clears that mark. Three flags
 * steer this: `modified_` says that the start page is out of date, `unflushed_` that a flush is
 * due, and `abandoned_` that destruction must not commit.
 */
#include "storage/packets/plain_container.h"

#include <utility>

#include "frame/errors.h"
#include "frame/log.h"
#include "platform/guid.h"
#include "storage/pages/signed_header.h"

namespace rkdb {
namespace {

// The start page.
constexpr size_t kLineEndOffset = 54;
constexpr size_t kDescriptionOffset = kHeaderBodyOffset;
constexpr size_t kReservedOffset = 1080;
constexpr size_t kPageCountOffset = 1336;
constexpr size_t kPacketCountOffset = 1340;
constexpr size_t kStorageGuidOffset = 1344;
constexpr size_t kOpenForWriteOffset = 1360;
constexpr size_t kRootsOffset = 1361;
constexpr size_t kStartPageEnd = 2385;

constexpr uint8_t kReservedFill = 255;
// Packet IDs count pages from here: page 0 of an ID is storage page 1, the first fill map.
constexpr int32_t kStartPages = 1;

// The last root, 255, starts at 1361 + 255 * 4 = 2381 and so ends exactly at `kStartPageEnd`.
constexpr size_t RootOffset(uint8_t index) { return kRootsOffset + index * sizeof(int32_t); }

}  // namespace

Ref<IRkPacketStorage> RkPacketStorageCont_01::CreateNew(Ref<IRkPageStorage> storage,
                                                        std::string_view description) {
  return MakeRef<RkPacketStorageCont_01>(std::move(storage), description);
}

Ref<IRkPacketStorage> RkPacketStorageCont_01::Open(Ref<IRkPageStorage> storage) {
  return MakeRef<RkPacketStorageCont_01>(std::move(storage), std::nullopt);
}

bool RkPacketStorageCont_01::IsOwnSignature(IRkPageStorage& storage) {
  return HasSignature(storage, kSignature);
}

RkPacketStorageCont_01::RkPacketStorageCont_01(Ref<IRkPageStorage> storage,
                                               std::optional<std::string_view> description)
    : PagedContainer(std::move(storage), kStartPages), new_description_(description) {}

// A given description demands an empty, writable storage. Without one, an empty storage is
// formatted too, unless it is read-only.
void RkPacketStorageCont_01::AfterConstruction() {
  const RkGlobalLock lock;
  const int32_t page_size = page_storage_->GetPageSize();
  RaiseFmtIf(page_size != kPageSize, "invalid PageStorage page size: %d", page_size);
  const bool empty = page_storage_->GetPageCount() == 0;
  if (new_description_) {
    RaiseIf(read_only_, "PageStorage is ReadOnly");
    RaiseIf(!empty, "PageStorage is not empty");
  }
  RaiseIf(empty && read_only_, "PageStorage is empty and ReadOnly");
  if (empty) Format(new_description_.value_or(""));
  // Runs after `Format` as well, so a new container passes the same checks as an old one.
  LoadStartPage();
}

void RkPacketStorageCont_01::BeforeDestruction() noexcept {
  if (!abandoned_) PagedContainer::BeforeDestruction();
}

int32_t RkPacketStorageCont_01::GetPacketCount() {
  const RkGlobalLock lock;
  return packet_count_;
}

int32_t RkPacketStorageCont_01::GetRoot(uint8_t index) {
  return Guarded(
      [&] { return LoadLE<int32_t>(LockStartPage(kForReading).bytes(), RootOffset(index)); });
}

void RkPacketStorageCont_01::SetRoot(uint8_t index, int32_t value) {
  const RkGlobalLock lock;
  // Setting the value that is already there changes nothing, and so does not raise on a read-only
  // container either.
  if (GetRoot(index) == value) return;
  Guarded([&] {
    MarkModified();
    StoreLE<int32_t>(LockStartPage(kForWriting).bytes(), RootOffset(index), value);
  });
}

void RkPacketStorageCont_01::Commit() {
  Guarded([this] {
    if (modified_) {
      FlushBeforeClosing();
      WriteStartPage();
    }
    // Flushes the start page too. The flags are cleared only after this succeeds, so when it fails
    // the next commit flushes again, though `modified_` is already false.
    if (unflushed_) page_storage_->Flush();
    unflushed_ = abandoned_ = false;
  });
}

void RkPacketStorageCont_01::Abandon() noexcept {
  const RkGlobalLock lock;
  abandoned_ = !read_only_;
}

void RkPacketStorageCont_01::MarkModified() {
  if (modified_) return;
  RaiseIf(read_only_, "PacketStorage is ReadOnly");
  // The checksum is not renewed here; that waits for `WriteStartPage`. The flags follow the write,
  // so a failure here lets the next change try again.
  StoreLE<uint8_t>(LockStartPage(kForWriting).bytes(), kOpenForWriteOffset, 1);
  modified_ = unflushed_ = true;
}

// A change in place leaves the start page true, but the next commit must still hand it over.
void RkPacketStorageCont_01::MarkOverwritten() { unflushed_ = !read_only_; }

int32_t RkPacketStorageCont_01::LoadUsed(ByteView fill_map, int32_t entry) const {
  // Entries are 16-bit little-endian, so the last one of a group, 1023, is at byte 2046.
  return LoadLE<uint16_t>(fill_map, entry * sizeof(uint16_t));
}

void RkPacketStorageCont_01::StoreUsed(ByteSpan fill_map, int32_t entry, int32_t used) const {
  StoreLE<uint16_t>(fill_map, entry * sizeof(uint16_t), used);
}

std::optional<int32_t> RkPacketStorageCont_01::ChoosePage(const FillSummary& fill,
                                                          int32_t need) const {
  // The lowest page with room wins, which fills gaps near the start first; with no such page the
  // base class appends one.
  return fill.FirstFit(need);
}

// In this format, deleting an absent record is an error, and so is updating one with new data.
void RkPacketStorageCont_01::OnNothingToDelete() const { RaiseMsg("plDelPacket: size = 0"); }

LockedPage RkPacketStorageCont_01::LockStartPage(bool for_write) {
  return LockedPage(*page_storage_, 0, for_write);
}

void RkPacketStorageCont_01::Format(std::string_view description) {
  Guid guid = CreateGuid();
  page_storage_->SetPageCount(kStartPages);
  LockedPage page = LockStartPage(kForWriting);
  const ByteSpan bytes = page.bytes().first(kStartPageEnd);
  // Zeroed roots mean "no packet".
  FillBytes(bytes, 0);
  CopyBytes(AsBytes(GetSignature()), bytes);
  CopyBytes(AsBytes("\r\n"), bytes.subspan(kLineEndOffset));
  // A longer description is cut off where the reserved bytes begin.
  CopyBytes(AsBytes(description.substr(0, kReservedOffset - kDescriptionOffset)),
            bytes.subspan(kDescriptionOffset));
  FillBytes(bytes.subspan(kReservedOffset, kPageCountOffset - kReservedOffset), kReservedFill);
  CopyBytes(BytesOf(guid.Bytes), bytes.subspan(kStorageGuidOffset));
  // `WriteStartPage` locks the page itself, and adds the counts and the checksum.
  page.Release();
  WriteStartPage();
  page_storage_->Flush();
}

void RkPacketStorageCont_01::LoadStartPage() {
  LockedPage page = LockStartPage(kForReading);
  const ByteView bytes = page.bytes().first(kStartPageEnd);
  RaiseIf(!HasSignature(bytes, GetSignature()), "Invalid PacketStorage signature");
  RaiseIf(!HasValidChecksum(bytes), "Invalid StartPage CRC");
  const auto stored = LoadLE<int32_t>(bytes, kPageCountOffset);
  packet_count_ = LoadLE<int32_t>(bytes, kPacketCountOffset);
  page.Release();

  const int32_t actual = page_storage_->GetPageCount();
  // The stored count includes the start page. More pages than the storage has means that some are
  // lost.
  RaiseIf(stored < kStartPages || stored > actual, "PacketStorage: invalid page count");
  // The upper bound is 2^17 * 2^11 = 2^28, which fits in 32 bits.
  RaiseIf(packet_count_ < 0 || packet_count_ > kMaxContainerPages * kSlotCodes,
          "PacketStorage: invalid packet count");
  if (stored < actual) {
    RkLog(llDebug, "PacketStorage: invalid page count, %d but not %d", actual, stored);
    // With 5 pages stored and 8 present, the last 3 belong to no committed state and are dropped.
    // A read-only storage keeps them.
    if (!read_only_) page_storage_->SetPageCount(stored);
  }
}

void RkPacketStorageCont_01::WriteStartPage() {
  LockedPage page = LockStartPage(kForWriting);
  const ByteSpan bytes = page.bytes().first(kStartPageEnd);
  StoreLE<uint8_t>(bytes, kOpenForWriteOffset, 0);
  StoreLE<int32_t>(bytes, kPageCountOffset, page_storage_->GetPageCount());
  StoreLE<int32_t>(bytes, kPacketCountOffset, packet_count_);
  // Comes last, since it must match the fields stored above.
  StoreChecksum(bytes);
  modified_ = false;
  page.Release();
}

}  // namespace rkdb
