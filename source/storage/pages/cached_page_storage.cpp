#include "storage/pages/cached_page_storage.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {
namespace {

template <class Buffers>
auto FindPage(Buffers& buffers, int32_t index) {
  return std::find_if(buffers.begin(), buffers.end(),
                      [index](const auto& buffer) { return buffer && buffer->PageIndex == index; });
}

}  // namespace

RkPageStorageOnFile::RkPageStorageOnFile(std::string_view file_name, RkOpenMode mode,
                                         int32_t page_size)
    : FilePageStorage("RkPageStorageOnFile", file_name, mode, page_size) {}

void RkPageStorageOnFile::BeforeDestruction() noexcept {
  RunOrLog("Closing a page storage", [this] { FlushCache(); });
  FilePageStorage::BeforeDestruction();
}

void RkPageStorageOnFile::SetPageCount(int32_t count) {
  RefuseIfReadOnly(read_only_ && count > page_count_);
  CheckPageCount(count);
  for (const Buffer& buffer : locked_) {
    if (buffer->PageIndex >= count) RefuseResizeIfLocked(buffer->LockCount);
  }
  if (!read_only_) {
    // A partial page at the end goes first, so that every new page is all zeros.
    file_.SetSize(OffsetOf(std::min(count, page_count_)));
    file_.SetSize(OffsetOf(count));
  }
  DropBuffersFrom(count);
  page_count_ = count;
}

ByteSpan RkPageStorageOnFile::LockPage(int32_t index, bool for_write) {
  CheckLock(index, for_write);
  if (for_write) WriteOverdue();
  RkPageBuffer& buffer = BufferToLock(index);
  buffer.Dirty |= for_write;
  ++buffer.LockCount;
  return buffer.Data;
}

void RkPageStorageOnFile::UnLockPage(int32_t index) {
  const auto held = FindPage(locked_, index);
  RaiseFmtIf(held == locked_.end(), "Page %d not locked", index);
  if (--(*held)->LockCount > 0) return;

  if (ring_[ring_pos_]) ring_pos_ = (ring_pos_ + 1) % kRingSize;
  Buffer& slot = ring_[ring_pos_];
  const bool must_write = slot && slot->Dirty;
  if (must_write) overdue_.push_back(std::move(slot));
  slot = std::move(*held);
  locked_.erase(held);
  if (must_write) WriteOverdue();
}

void RkPageStorageOnFile::Flush() {
  if (!locked_.empty()) DebugBreakSafe();
  FlushCache();
}

RkPageStorageOnFile::RkPageBuffer& RkPageStorageOnFile::BufferToLock(int32_t index) {
  if (const auto held = FindPage(locked_, index); held != locked_.end()) return **held;
  if (const auto slot = FindPage(ring_, index); slot != ring_.end()) {
    locked_.push_back(std::move(*slot));
  } else if (const auto unwritten = FindPage(overdue_, index); unwritten != overdue_.end()) {
    locked_.push_back(std::move(*unwritten));
    overdue_.erase(unwritten);
  } else {
    locked_.push_back(ReadPage(index));
  }
  return *locked_.back();
}

RkPageStorageOnFile::Buffer RkPageStorageOnFile::ReadPage(int32_t index) const {
  constexpr std::string_view kReadError = "RkPageStorageOnFile.LockPage: File read error";
  Buffer buffer = std::make_unique<RkPageBuffer>();
  buffer->PageIndex = index;
  buffer->Data.resize(page_size_);
  try {
    RaiseIf(file_.Read(OffsetOf(index), buffer->Data) != buffer->Data.size(), kReadError);
  } catch (const OSError&) {
    RaiseMsg(kReadError);
  }
  return buffer;
}

void RkPageStorageOnFile::WriteBackBuffer(Buffer& slot) {
  try {
    if (slot && slot->Dirty) file_.Write(OffsetOf(slot->PageIndex), slot->Data);
  } catch (const OSError&) {
    RaiseMsg("RkPageStorageOnFile.UnLockPage: File write error");
  }
  slot.reset();
}

void RkPageStorageOnFile::WriteOverdue() {
  for (; !overdue_.empty(); overdue_.pop_back()) WriteBackBuffer(overdue_.back());
}

// One page that cannot be written keeps no other from the file: the start page of a container may
// be the one that says that the file is not whole.
void RkPageStorageOnFile::FlushCache() {
  std::exception_ptr failure;
  const auto write_back = [&](Buffer& buffer) {
    try {
      WriteBackBuffer(buffer);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  std::ranges::for_each(overdue_, write_back);
  std::erase(overdue_, nullptr);
  std::ranges::for_each(ring_, write_back);
  if (failure) std::rethrow_exception(failure);
  ring_pos_ = 0;
}

void RkPageStorageOnFile::DropBuffersFrom(int32_t first_index) {
  const auto is_cut_off = [first_index](const Buffer& buffer) {
    return buffer && buffer->PageIndex >= first_index;
  };
  std::erase_if(overdue_, is_cut_off);
  for (Buffer& slot : ring_) {
    if (is_cut_off(slot)) slot.reset();
  }
}

}  // namespace rkdb
