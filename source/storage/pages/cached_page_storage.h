#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "storage/pages/file_page_storage.h"

namespace rkdb {

// Pages of a file that is read and written through buffers: one for each locked page, and a ring
// of ten for those unlocked last. A changed page is written when it leaves the ring.
//
// A page that cannot be written is kept. Every later write lock and `Flush` first tries again, and
// raises while that fails, so such pages cannot pile up.
class RkPageStorageOnFile final : public FilePageStorage {
 public:
  RkPageStorageOnFile(std::string_view file_name, RkOpenMode mode, int32_t page_size);

  // Refuses to cut off a locked page.
  void SetPageCount(int32_t count) override;

  ByteSpan LockPage(int32_t index, bool for_write) override;
  void UnLockPage(int32_t index) override;

  // Leaves out the pages that are still locked.
  void Flush() override;

 private:
  static constexpr size_t kRingSize = 10;

  struct RkPageBuffer {
    int32_t PageIndex = 0;
    int32_t LockCount = 0;
    bool Dirty = false;
    std::vector<std::byte> Data;
  };
  using Buffer = std::unique_ptr<RkPageBuffer>;

  void BeforeDestruction() noexcept override;

  RkPageBuffer& BufferToLock(int32_t index);
  Buffer ReadPage(int32_t index) const;
  void WriteBackBuffer(Buffer& slot);
  void WriteOverdue();
  void FlushCache();
  void DropBuffersFrom(int32_t first_index);

  // A page has at most one buffer among these three.
  std::vector<Buffer> locked_;
  std::array<Buffer, kRingSize> ring_;
  std::vector<Buffer> overdue_;  // pushed out of the ring, and not yet written

  size_t ring_pos_ = 0;  // the slot that received the latest buffer
};

}  // namespace rkdb
