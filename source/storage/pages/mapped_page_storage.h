#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "storage/pages/file_page_storage.h"

namespace rkdb {

// Pages of a file that is mapped into memory, a segment of 256 at a time and on first use.
//
// Views are coherent with the file, so they stay mapped to the end and `Flush` has nothing to
// write. The file grows by whole segments where it can, and is cut to its pages on release.
class RkPageStorageMapFile final : public FilePageStorage {
 public:
  RkPageStorageMapFile(std::string_view file_name, RkOpenMode mode, int32_t page_size);

  // Refuses to grow the file while pages are locked.
  void SetPageCount(int32_t count) override;
  void Extend(int32_t count) override;

  ByteSpan LockPage(int32_t index, bool for_write) override;
  void UnLockPage(int32_t index) override;
  ByteView PeekPage(int32_t index) const noexcept override;

  // Raises while pages are locked.
  void Flush() override;

 private:
  void SetMapedPageCount(int32_t count);
  ByteSpan PageBytes(int32_t index, bool for_write);
  FileView MapSegment(int32_t segment) const;

  std::vector<FileView> views_;  // one for each segment, empty until it is used
  int32_t mapped_pages_ = 0;     // how many pages the file has room for
  int32_t lock_count_ = 0;       // on all pages together
  bool holes_filled_ = false;
};

}  // namespace rkdb
