/*
 * Implements the all-or-nothing transfers of `TStream` and the stream in memory. In the latter,
 * `Write` grows the content through `SetSize`, which asks `CapacityFor` how large the block should
 * be and has `SetCapacity` allocate, resize or free it.
 */
#include "platform/stream.h"

#include <rkdb/exceptions.h>
#include <rkdb/memory.h>

#include <algorithm>

namespace rkdb {

void RaiseStreamReadError() { throw StreamError("Stream read error"); }

void TStream::ReadBuffer(ByteSpan buffer) {
  if (Read(buffer) != buffer.size()) RaiseStreamReadError();
}

void TStream::WriteBuffer(ByteView data) {
  if (Write(data) != data.size()) throw StreamError("Stream write error");
}

TMemoryStream::~TMemoryStream() {
  if (block_) GetMemoryManager().FreeMem(block_);
}

size_t TMemoryStream::Read(ByteSpan buffer) {
  const size_t count = std::min(buffer.size(), Remaining());
  // Beyond the end the count is zero, and `subspan` must not be asked for a start past the
  // content.
  if (count != 0) CopyBytes(Content().subspan(Position(), count), buffer);
  SetPosition(Position() + count);
  return count;
}

size_t TMemoryStream::Write(ByteView data) {
  if (data.empty()) return 0;
  const size_t end = Position() + data.size();
  // Growing first also zeroes any gap: with 4 bytes of content and 3 written at position 10, bytes
  // 4 to 12 are cleared before 10 to 12 are filled.
  if (end > size_) SetSize(end);
  CopyBytes(data, {block_ + Position(), data.size()});
  SetPosition(end);
  return data.size();
}

void TMemoryStream::SetSize(size_t size) {
  // This comes first because it may throw, and then the size and content stay as they were.
  SetCapacity(CapacityFor(size));
  if (size > size_) FillBytes({block_ + size_, size - size_}, 0);
  size_ = size;
}

size_t TMemoryStream::CapacityFor(size_t size) const {
  if (size == 0) return 0;
  // Growing by at least half keeps repeated small writes from resizing each time: from 100, a need
  // of 101 gives 150, and 400 gives 400. Shrinking keeps the block until the size is zero.
  return size <= capacity_ ? capacity_ : std::max(size, capacity_ + capacity_ / 2);
}

void TMemoryStream::SetCapacity(size_t capacity) {
  if (capacity == capacity_) return;
  const TSharedHeapRoutines& heap = GetMemoryManager();
  void* block = nullptr;
  if (capacity == 0) {
    heap.FreeMem(block_);
  } else {
    block = block_ ? heap.ReallocMem(block_, capacity) : heap.GetMem(capacity);
    // Thrown before the members change, so the stream still owns its old block, which a failed
    // `realloc` leaves intact.
    if (!block) throw StreamError("Out of memory while expanding memory stream");
  }
  block_ = static_cast<std::byte*>(block);
  capacity_ = capacity;
}

}  // namespace rkdb
