/*
 * Keeps each page as a heap vector of its own, zeroed when added, and hands out spans straight
 * into it, so a change is in place at once.
 */
#include "storage/pages/memory_page_storage.h"

#include "frame/conversions.h"
#include "frame/errors.h"
#include "storage/pages/page_errors.h"

namespace rkdb {

RkPageStorageMem::RkPageStorageMem(int32_t page_size) : page_size_(CheckedPageSize(page_size)) {}

int32_t RkPageStorageMem::GetPageCount() { return Count32(pages_); }

void RkPageStorageMem::SetPageCount(int32_t count) {
  RaiseFmtIf(count < 0, "RkPageStorageMem.SetPageCount: invalid new page count (%d)", count);
  // Shrinking frees the tail pages. Growing moves the inner vectors but not their buffers, so
  // spans to remaining pages stay valid.
  pages_.resize(count, std::vector<std::byte>(page_size_));
}

ByteSpan RkPageStorageMem::LockPage(int32_t index, bool /*for_write*/) {
  RaiseFmtIf(index < 0 || index >= Count32(pages_),
             "RkPageStorageMem.GetPage: page index (%d) out of range", index);
  return pages_[index];
}

void RkPageStorageMem::SetOption(int32_t option, int32_t /*value*/) {
  RaiseInvalidOption("RkPageStorageMem", option);
}

}  // namespace rkdb
