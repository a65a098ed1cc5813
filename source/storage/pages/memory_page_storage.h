#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/pages/page_storage.h"

namespace rkdb {

// Pages on the heap. They never move, so locks need no counting.
class RkPageStorageMem final : public Implements<IRkPageStorage> {
 public:
  explicit RkPageStorageMem(int32_t page_size);

  int32_t GetPageSize() override { return page_size_; }
  bool GetReadOnly() override { return false; }
  int32_t GetPageCount() override;
  void SetPageCount(int32_t count) override;
  ByteSpan LockPage(int32_t index, bool for_write) override;
  void UnLockPage(int32_t /*index*/) override {}
  void Flush() override {}
  void SetOption(int32_t option, int32_t value) override;

 private:
  int32_t page_size_;
  std::vector<std::vector<std::byte>> pages_;
};

}  // namespace rkdb
