#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include "storage/global_lock.h"
#include "storage/packets/fill_summary.h"
#include "storage/packets/packet_storage.h"
#include "storage/packets/record_index.h"
#include "storage/packets/record_page.h"
#include "storage/pages/locked_page.h"

namespace rkdb {

// What every container format shares: packets as records or whole pages, in groups of pages that
// each start with a fill map. A format adds its header, roots and commit, and the hooks below.
//
// A change first locks every page that it needs, and then nothing can fail any more. So that it
// is all or nothing, a write-back that fails as those pages are unlocked is only logged: the page
// storage raises it at the next change or commit.
class PagedContainer : public Implements<IRkPacketStorage> {
 public:
  Ref<IRkPageStorage> GetPageStorage() final { return page_storage_; }
  int32_t GetMaxPacketSize() final { return kPageSize; }
  bool GetReadOnly() final { return read_only_; }
  int32_t AddPacket(ByteView data) override;
  int32_t AllocPacket(int32_t size, ByteSpan& data) final;
  ByteSpan GetPacket(int32_t id, bool for_write) final;
  void ReleasePacket(int32_t id) final;
  ByteView PeekPacket(int32_t id) noexcept final;
  void DeletePacket(int32_t id) final;
  void UpdatePacket(int32_t& id, ByteView data) final;
  void SetSizeLimit(std::optional<int64_t> size) noexcept final;
  uint64_t GetFaultCount() final;

 protected:
  // Packet IDs number their pages from `first_page` of the storage, the first fill map. The format
  // sees to it that the pages before that one exist.
  PagedContainer(Ref<IRkPageStorage> page_storage, int32_t first_page);

  // Commits.
  void BeforeDestruction() noexcept override;

  // Comes before a packet is added or deleted, and raises on a read-only container.
  virtual void MarkModified() = 0;

  // Comes before a packet is held for writing.
  virtual void MarkOverwritten() = 0;

  // The bytes in use of the page at `entry` of a group, in that group's fill map.
  virtual int32_t LoadUsed(ByteView fill_map, int32_t entry) const = 0;
  virtual void StoreUsed(ByteSpan fill_map, int32_t entry, int32_t used) const = 0;

  // The page that gets `need` more bytes; nothing asks for a new one.
  virtual std::optional<int32_t> ChoosePage(const FillSummary& fill, int32_t need) const = 0;

  // Deleting a record that is absent or empty does nothing but call this.
  virtual void OnNothingToDelete() const = 0;

  // Adds a record to a page of the format's own choice, which must have room for it.
  int32_t AddRecordToPage(int32_t page, ByteView data);

  // Runs an operation under the global lock, and counts its failure as a fault.
  template <class Operation>
  decltype(auto) Guarded(Operation&& operation) {
    const RkGlobalLock lock;
    return CountingFaults(operation);
  }

  // The same for a caller that has the lock. A read-only container has no changes to spoil, so
  // nothing counts there.
  template <class Operation>
  decltype(auto) CountingFaults(Operation&& operation) {
    try {
      return operation();
    } catch (...) {
      if (!read_only_) ++fault_count_;
      throw;
    }
  }

  const Ref<IRkPageStorage> page_storage_;
  const bool read_only_;
  int32_t packet_count_ = 0;  // follows every addition and deletion

 private:
  // A data page and its fill map, both locked for writing.
  struct OpenPage {
    int32_t number;
    LockedPage data;
    LockedPage fill_map;
  };

  // A free slot in a page that has room for the packet.
  struct Vacancy {
    OpenPage page;
    int32_t slot;

    int32_t id() const { return MakePacketID(page.number, slot); }
  };

  void BeginAdding(int64_t size);
  bool OverwriteIfSameSize(int32_t id, ByteView data);
  void CheckWrittenWholePage(int32_t id);
  void CheckMarkedWhole(ByteView fill_map, int32_t page) const;
  void CheckNotFullOfRecords(int32_t page, RecordPage data);
  int32_t UsedOf(ByteView fill_map, int32_t page) const;
  void Replace(int32_t& id, ByteView data);

  LockedPage LockDataPage(int32_t page, bool for_write);
  OpenPage Open(int32_t page);
  ByteSpan Locate(int32_t id, ByteSpan page);
  Vacancy FindVacancy(int32_t size);
  int32_t FindSpace(int32_t need);
  int32_t AppendDataPage();
  FillSummary ReadFillMaps();

  ByteSpan Put(OpenPage& page, int32_t slot, int32_t size);
  ByteSpan PacketToDelete(OpenPage& page, int32_t slot);
  void Remove(OpenPage& page, int32_t slot);
  void SetUsed(OpenPage& page, int32_t used);

  const int32_t first_page_;
  uint64_t fault_count_ = 0;
  std::optional<int64_t> size_limit_;
  std::optional<FillSummary> fill_;  // read when the first packet is placed
  RecordIndexCache records_;

  // Pages known to hold a whole packet in this open: put there, or checked once. A page leaves
  // whenever its fill-map entry is written, and only a whole packet put there brings it back, so
  // that no page of records stays in here, nor one whose change was undone.
  std::bitset<kMaxContainerPages> whole_pages_;
};

}  // namespace rkdb
