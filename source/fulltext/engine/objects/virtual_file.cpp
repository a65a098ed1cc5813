/*
 * Wraps a persistent data file and adds the shifting of content within it. `Insert` opens a gap
 * with `MakeRoom` and then fills it, while `DeleteRange` closes one and cuts the file. Both move
 * bytes through `MoveBytes`, in pieces that fit its buffer on the stack. The file object exists
 * from `DoLoad` to `DoRelease`.
 */
#include "fulltext/engine/objects/virtual_file.h"

#include <algorithm>
#include <array>
#include <limits>

#include "frame/conversions.h"
#include "frame/errors.h"

namespace rkdb {
namespace {

constexpr int32_t kMaxSize = std::numeric_limits<int32_t>::max();

// How many bytes are moved at a time.
constexpr int32_t kChunkSize = 8192;

}  // namespace

int32_t VirtualFile::StoreTo(TAbstractPacketContainer& target) {
  return data_->StoreInstanceTo(target.Storage());
}

void VirtualFile::Read(int32_t position, ByteSpan buffer) const {
  data_->Read(position, buffer.data(), Count32(buffer));
}

void VirtualFile::Write(int32_t position, ByteView data) {
  data_->Write(position, data.data(), Count32(data));
}

std::string VirtualFile::ReadAll() const {
  if (!data_->IsDense()) RaiseStreamReadError();
  std::string content(GetSize(), '\0');
  Read(0, AsWritableBytes(content));
  return content;
}

void VirtualFile::Insert(int32_t position, ByteView data) {
  MakeRoom(position, Count32(data));
  Write(position, data);
}

void VirtualFile::MakeRoom(int32_t position, int32_t count) {
  CheckRange(position, 0, kMaxSize);
  // Bounding the count by what is left keeps `end + count` below from overflowing.
  CheckRange(count, 0, kMaxSize - GetSize());
  // From the end down, so that no byte is overwritten before it has moved.
  for (int32_t end = GetSize(); end > position;) {
    // With size 20000 and position 5000, the first piece is 8192 bytes from 11808, the second 6808
    // bytes from 5000.
    const int32_t chunk = std::min(end - position, kChunkSize);
    end -= chunk;
    MoveBytes(end, end + count, chunk);
  }
}

void VirtualFile::DeleteRange(int32_t position, int32_t count) {
  CheckRange(position, 0, kMaxSize);
  CheckRange(count, 0, kMaxSize);
  const int32_t size = GetSize();
  if (position >= size) return;
  // From here on `position + count` is at most the size, so the sum cannot overflow.
  count = std::min(count, size - position);
  // From the start up, the reverse of `MakeRoom`, because the bytes move down here.
  for (int32_t from = position + count; from < size;) {
    const int32_t chunk = std::min(size - from, kChunkSize);
    MoveBytes(from, from - count, chunk);
    from += chunk;
  }
  // The last `count` bytes are now leftovers of the move; if the range reached the end, nothing
  // moved and this cut does all the work.
  SetSize(size - count);
}

void VirtualFile::MoveBytes(int32_t from, int32_t to, int32_t count) {
  std::array<std::byte, kChunkSize> chunk;
  data_->Read(from, chunk.data(), count);
  data_->Write(to, chunk.data(), count);
}

int32_t VirtualFile::ReadInt(int32_t index) const {
  // Trailing bytes that make no whole word are not read: a file of 10 bytes has words 0 and 1, and
  // index 2 gives 0.
  return index < IntCount() ? data_->GetLong(index) : 0;
}

void VirtualFile::DoLoad(int32_t id) { data_ = Own(MakeRef<RkPersistDataFile>(Storage(), id)); }

void VirtualFile::DoSave(int32_t& id) { id = data_->Save(); }

// An empty file has no start packet.
void VirtualFile::DoDelete(int32_t /*id*/) {
  data_->Truncate(0);
  data_->Save();
}

void VirtualFile::DoRelease() { data_ = nullptr; }

}  // namespace rkdb
