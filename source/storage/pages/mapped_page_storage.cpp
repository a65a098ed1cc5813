#include "storage/pages/mapped_page_storage.h"

#include "frame/errors.h"
#include "platform/process.h"

namespace rkdb {
namespace {

constexpr int32_t kSegmentPages = 256;

}  // namespace

RkPageStorageMapFile::RkPageStorageMapFile(std::string_view file_name, RkOpenMode mode,
                                           int32_t page_size)
    : FilePageStorage("RkPageStorageMapFile", file_name, mode, page_size),
      views_(page_count_ / kSegmentPages + 1),
      mapped_pages_(page_count_) {}

void RkPageStorageMapFile::SetPageCount(int32_t count) {
  RefuseIfReadOnly(read_only_);
  if (count > mapped_pages_) RefuseResizeIfLocked(lock_count_);
  Extend(count);
}

void RkPageStorageMapFile::Extend(int32_t count) {
  RefuseIfReadOnly(read_only_);
  file_.CheckNotInherited();
  CheckPageCount(count);
  if (count > mapped_pages_) SetMapedPageCount(count);
  for (int32_t index = page_count_; index < count; ++index) {
    StoreLE<int32_t>(PageBytes(index, true), 0, 0);
  }
  page_count_ = count;
}

ByteSpan RkPageStorageMapFile::LockPage(int32_t index, bool for_write) {
  CheckLock(index, for_write);
  const ByteSpan bytes = PageBytes(index, for_write);
  ++lock_count_;
  return bytes;
}

void RkPageStorageMapFile::UnLockPage(int32_t /*index*/) {
  RaiseIf(lock_count_ == 0, "No locked pages");
  --lock_count_;
}

ByteView RkPageStorageMapFile::PeekPage(int32_t index) const noexcept {
  if (index < 0 || index >= page_count_) return {};
  const ByteView segment = views_[index / kSegmentPages].bytes();
  return segment.empty() ? segment : segment.subspan(OffsetOf(index % kSegmentPages), page_size_);
}

void RkPageStorageMapFile::Flush() {
  RaiseFmtIf(lock_count_ > 0, "Cannot clear mapping, some pages are locked (%d)", lock_count_);
}

void RkPageStorageMapFile::SetMapedPageCount(int32_t count) {
  const int32_t segments = count / kSegmentPages + 1;
  views_.resize(segments);
  int32_t pages = segments * kSegmentPages;
  try {
    file_.SetSize(OffsetOf(pages));
  } catch (const OSError&) {
    // What is left of the disk, or of the size limit, may still be enough for the pages asked for.
    pages = count;
    file_.SetSize(OffsetOf(pages));
  }
  mapped_pages_ = pages;
}

ByteSpan RkPageStorageMapFile::PageBytes(int32_t index, bool for_write) {
  if (for_write && !holes_filled_) {
    file_.FillHoles();
    holes_filled_ = true;
  }
  FileView& view = views_[index / kSegmentPages];
  if (view.bytes().empty()) view = MapSegment(index / kSegmentPages);
  return view.bytes().subspan(OffsetOf(index % kSegmentPages), page_size_);
}

FileView RkPageStorageMapFile::MapSegment(int32_t segment) const {
  const int64_t size = OffsetOf(kSegmentPages);
  try {
    return FileView(file_, segment * size, size, !read_only_);
  } catch (const OSError& error) {
    RaiseFmt(
        "MapViewOfFile failed, ofs=%d, size=%d, SystemInfo.PageSize=%d, "
        "SystemInfo.AllocationGranularity=%d, Message: %s",
        segment * size, size, SystemPageSize(), SystemPageSize(), SystemErrorMessage(error.Code()));
  }
}

}  // namespace rkdb
