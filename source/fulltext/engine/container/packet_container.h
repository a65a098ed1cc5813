#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "storage/packets/paged_container.h"

namespace rkdb {

// The older engine's container: no start page, signature or checksum, and no count of packets. Its
// fill maps are called directory pages, and its root cells are a packet of page 1.
//
// It changes its pages in place. Opening it for writing drops the pages that were appended after
// the last commit.
class TPacketContainerV01 final : public PagedContainer {
 public:
  // Opens the container on `page_storage`; an empty storage gets a new one.
  explicit TPacketContainerV01(Ref<IRkPageStorage> page_storage);

  int32_t GetPacketCount() override { return -1; }
  int32_t GetRoot(uint8_t index) override;

  // Only the next commit stores the cell, or refuses to.
  void SetRoot(uint8_t index, int32_t value) override;

  // Empty data stores nothing and gives the ID 0.
  int32_t AddPacket(ByteView data) override;

  void Commit() override;

 private:
  void AfterConstruction() override;

  void MarkModified() override;
  void MarkOverwritten() override { MarkModified(); }
  int32_t LoadUsed(ByteView directory, int32_t entry) const override;
  void StoreUsed(ByteSpan directory, int32_t entry, int32_t used) const override;
  std::optional<int32_t> ChoosePage(const FillSummary& fill, int32_t need) const override;
  void OnNothingToDelete() const override {}

  LockedPage LockFirstDirectory(bool for_write);
  int32_t CommittedPageCount();
  void Format();
  void RequireSystemPackets();
  void MakeSystemPackets();

  bool modified_ = false;
  bool roots_dirty_ = false;
  std::array<int32_t, 256> roots_{};
};

}  // namespace rkdb
