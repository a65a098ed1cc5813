/*
 * Keeps a file as a table of packet IDs, one for each block of `block_size_` bytes, where ID 0 is
 * a block of zeros without a packet. A packet may be shorter than its block, and reads supply
 * zeros for the rest. Transfers are split at block bounds and end in ReadFromBlock or
 * WriteToBlock. Saving puts the table into the object's own data or, when it is too long, into a
 * second file of this class. DoLoad sets the block size before anything else, since the position
 * arithmetic divides by it.
 */
#include "storage/objects/data_file.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "frame/errors.h"
#include "storage/packets/packet_access.h"
#include "storage/temporary_storage.h"

namespace rkdb {
namespace {

constexpr int32_t kMaxFileSize = std::numeric_limits<int32_t>::max();

void CheckNotNegative(int32_t value) { CheckRange(value, 0, kMaxFileSize); }

void CheckTransfer(int32_t position, const void* buffer, int32_t count) {
  CheckNotNegative(position);
  CheckNotNegative(count);
  RaiseIf(!buffer && count != 0, "RkPersistDataFile: the buffer is null");
}

ByteSpan BytesOfTable(std::vector<int32_t>& table) {
  return std::as_writable_bytes(std::span(table));
}

void CheckTable(bool sound) { RaiseIf(!sound, "RkPersistDataFile: damaged block table"); }

// Works on its own copy, because it reorders the IDs. Zeros may repeat: 7, 0, 0, 9 passes, but 7,
// 0, 7 does not, since a write to one of those blocks would change the other too.
bool RepeatsAPacket(std::vector<int32_t> table) {
  std::erase(table, 0);
  std::ranges::sort(table);
  return std::ranges::adjacent_find(table) != table.end();
}

}  // namespace

int32_t RkPersistDataFile::HowLongs() {
  RaiseFmtIf(file_size_ % kWordSize != 0, "RkPersistDataFile.HowLongs: size of file is %d",
             file_size_);
  return file_size_ / kWordSize;
}

void RkPersistDataFile::SetLong(int32_t index, int32_t value) {
  CheckNotNegative(index);
  // Widened before the multiplication, so a large index meets the size check in WriteBytes instead
  // of overflowing: 536870912 times 4 no longer fits in 32 bits.
  WriteBytes(int64_t{index} * kWordSize, BytesOf(value));
}

int32_t RkPersistDataFile::GetLong(int32_t index) {
  CheckNotNegative(index);
  int32_t value = 0;
  // An index past the end gives 0.
  ReadBytes(int64_t{index} * kWordSize, BytesOf(value));
  return value;
}

void RkPersistDataFile::Write(int32_t position, const void* buffer, int32_t count) {
  CheckTransfer(position, buffer, count);
  WriteBytes(position, {static_cast<const std::byte*>(buffer), static_cast<size_t>(count)});
}

void RkPersistDataFile::Read(int32_t position, void* buffer, int32_t count) {
  CheckTransfer(position, buffer, count);
  ReadBytes(position, {static_cast<std::byte*>(buffer), static_cast<size_t>(count)});
}

void RkPersistDataFile::Truncate(int32_t new_size) {
  CheckNotNegative(new_size);
  if (new_size == file_size_) return;
  MarkModified();
  RaiseIf(new_size > file_size_, "Unsupported: truncate size > file_size");
  // Drops blocks from the back and lowers the size after each, so that a failed deletion leaves
  // size and table in step. With 1000-byte blocks, a new size of 2500 keeps three.
  while (blocks_.size() > BlockCountFor(new_size)) {
    if (blocks_.back() != 0) Storage()->DeletePacket(blocks_.back());
    blocks_.pop_back();
    file_size_ = static_cast<int32_t>(blocks_.size() * block_size_);
  }
  ZeroTail(new_size % block_size_);
  file_size_ = new_size;
  trim_pending_ = new_size != 0;
}

void RkPersistDataFile::LookUpLongs(std::span<int32_t> indexes) {
  while (!indexes.empty()) {
    const size_t done = LookUpInOnePacket(indexes);
    // Zero means that the word is not wholly in a stored packet. GetLong then deals with holes,
    // short packets and the end of the file, and raises for a negative index.
    if (done == 0) indexes[0] = GetLong(indexes[0]);
    indexes = indexes.subspan(std::max<size_t>(done, 1));
  }
}

void RkPersistDataFile::ForEachNonZeroLong(const std::function<void(int32_t, int32_t)>& visit) {
  for (size_t block = 0; block < blocks_.size(); ++block) {
    if (blocks_[block] == 0) continue;
    // A copy, because `visit` may change the container.
    const std::string bytes = RkReadPacketString(*Storage(), blocks_[block]);
    const size_t start = block * block_size_;
    // A word that the packet holds in part counts, its missing bytes zero: 6 stored bytes give two
    // words if the file goes on, but one if it ends there.
    std::vector<int32_t> words(std::min(bytes.size() + kWordSize - 1, file_size_ - start) /
                               kWordSize);
    const ByteSpan target = BytesOfTable(words);
    CopyBytes(AsBytes(bytes).first(std::min(bytes.size(), target.size())), target);
    for (size_t i = 0; i < words.size(); ++i) {
      if (words[i] != 0) visit(static_cast<int32_t>(start / kWordSize + i), words[i]);
    }
  }
}

bool RkPersistDataFile::IsDense() const { return std::ranges::count(blocks_, 0) == 0; }

void RkPersistDataFile::WriteBytes(int64_t position, ByteView data) {
  // Tests the whole range first, so a write that is too large changes nothing.
  RaiseIf(!data.empty() && position + std::ssize(data) > kMaxFileSize,
          "RkPersistDataFile.Write: the file would be too large");
  MarkModified();
  // Size and table grow together, block by block, so that a failure leaves them in step.
  while (!data.empty()) {
    const size_t block = position / block_size_;
    const size_t offset = position % block_size_;
    // Stops at the end of the block: with 1000-byte blocks, 300 bytes at position 900 become 100
    // in block 0 and 200 in block 1.
    const ByteView part = data.first(std::min(data.size(), block_size_ - offset));
    if (block < blocks_.size()) {
      WriteToBlock(blocks_[block], offset, part);
    } else {
      int32_t block_id = 0;
      WriteToBlock(block_id, offset, part);
      // The table grows only after the packet exists. Blocks skipped on the way get ID 0 and read
      // as zeros.
      blocks_.resize(block + 1);
      blocks_.back() = block_id;
    }
    position += std::ssize(part);
    data = data.subspan(part.size());
    file_size_ = std::max(file_size_, static_cast<int32_t>(position));
  }
}

void RkPersistDataFile::ReadBytes(int64_t position, ByteSpan buffer) {
  while (!buffer.empty() && position < file_size_) {
    const size_t offset = position % block_size_;
    const size_t count =
        std::min({buffer.size(), block_size_ - offset, static_cast<size_t>(file_size_ - position)});
    ReadFromBlock(blocks_[position / block_size_], offset, buffer.first(count));
    position += static_cast<int64_t>(count);
    buffer = buffer.subspan(count);
  }
  // Whatever lies past the end of the file reads as zeros.
  FillBytes(buffer, 0);
}

void RkPersistDataFile::WriteToBlock(int32_t& block_id, size_t offset, ByteView data) {
  if (block_id != 0) {
    // The write is done either way, so a failed write-back stays pending instead of being raised.
    const PacketWriter packet(*Storage(), block_id);
    // Only a write that fits in the existing packet is done in place; a longer one falls through
    // and rebuilds the block.
    if (offset + data.size() <= packet.bytes().size()) {
      return CopyBytes(data, packet.bytes().subspan(offset));
    }
  }
  std::vector<std::byte> block(block_size_);
  ReadFromBlock(block_id, 0, block);
  CopyBytes(data, ByteSpan(block).subspan(offset));
  // Stores a full-size block of old content, zeros and new data. The call also sets `block_id`
  // when the block had no packet.
  Storage()->UpdatePacket(block_id, block);
  // The packet now has full length, which may be more than the last block needs; TrimLastBlock
  // settles that at the save.
  trim_pending_ = true;
}

void RkPersistDataFile::ReadFromBlock(int32_t block_id, size_t offset, ByteSpan buffer) {
  if (block_id != 0) {
    const PacketReader packet(*Storage(), block_id);
    // The offset may lie behind a short packet; limiting it gives an empty view, and zeros for the
    // caller.
    const ByteView stored = packet.bytes().subspan(std::min(offset, packet.bytes().size()));
    const size_t count = std::min(stored.size(), buffer.size());
    CopyBytes(stored.first(count), buffer);
    buffer = buffer.subspan(count);
  }
  FillBytes(buffer, 0);
}

// Looks up indexes from the front while their words lie wholly in one packet; returns how many.
size_t RkPersistDataFile::LookUpInOnePacket(std::span<int32_t> indexes) {
  const size_t block = static_cast<size_t>(indexes[0]) * kWordSize / block_size_;
  if (block >= blocks_.size() || blocks_[block] == 0) return 0;
  const PacketReader packet(*Storage(), blocks_[block]);
  const size_t start = block * block_size_;
  // Rounds down, so a word cut off by the end of the packet or file is left to GetLong.
  const size_t words =
      std::min({packet.bytes().size(), block_size_, file_size_ - start}) / kWordSize;
  size_t done = 0;
  for (; done < indexes.size(); ++done) {
    // An index before this block wraps to a huge value, so the one comparison below ends the run
    // on either side.
    const size_t word = static_cast<size_t>(indexes[done]) - start / kWordSize;
    if (word >= words) break;
    indexes[done] = LoadLE<int32_t>(packet.bytes(), word * kWordSize);
  }
  return done;
}

// Bytes that were cut off must not come back when the file grows over them.
void RkPersistDataFile::ZeroTail(size_t offset) {
  // The offset is tested first because the table may be empty, and it is 0 then.
  if (offset == 0 || blocks_.back() == 0) return;
  const PacketWriter packet(*Storage(), blocks_.back());
  FillBytes(packet.bytes().subspan(std::min(offset, packet.bytes().size())), 0);
}

void RkPersistDataFile::TrimLastBlock() {
  const size_t tail_size = file_size_ % block_size_;
  if (tail_size == 0 || blocks_.back() == 0) return;
  // A packet that already has the right length is not rewritten.
  if (std::cmp_equal(RkGetPacketSize(*Storage(), blocks_.back()), tail_size)) return;
  std::vector<std::byte> tail(tail_size);
  ReadFromBlock(blocks_.back(), 0, tail);
  Storage()->UpdatePacket(blocks_.back(), tail);
}

size_t RkPersistDataFile::BlockCountFor(int64_t size) const {
  // Rounds up: with 1000-byte blocks, 2500 bytes need three and 0 bytes none. The 64-bit parameter
  // leaves room for the addition at the largest size.
  return (size + block_size_ - 1) / block_size_;
}

bool RkPersistDataFile::HasNestedTable() const {
  // The object's data holds the size and then one word per block. With 1000-byte packets, or 250
  // words, 248 blocks stay inline and 249 nest. It depends on sizes alone, so loading and saving
  // agree without a stored flag.
  return BlockCountFor(file_size_) >= block_size_ / kWordSize - 1;
}

void RkPersistDataFile::DoLoad(int32_t id) {
  const int32_t block_size = Storage()->GetMaxPacketSize();
  // Whole words per block mean that an aligned word never straddles two packets.
  RaiseIf(block_size <= 0 || block_size % kWordSize != 0, "Invalid storage page size");
  block_size_ = block_size;
  RkPersistObjectByAction::DoLoad(id);
}

void RkPersistDataFile::OnPersistAction(RkPersistAction& action) {
  switch (action.Kind()) {
    case paLoad:
      return LoadMembers(action);
    case paSave:
      return SaveMembers(action);
    case paCopyTo:
      return CopyMembers(action);
    case paDelete:
      Truncate(0);
      return EraseNestedTable();
    case paRelease:
      return;
  }
}

void RkPersistDataFile::LoadMembers(RkPersistAction& action) {
  // The size comes first, because it decides the form and the length of the table that follows.
  action.PersistValue(file_size_);
  RaiseFmtIf(file_size_ < 0, "Invalid stored length: %d", file_size_);
  if (HasNestedTable()) {
    int32_t table_id = 0;
    action.PersistValue(table_id);
    LoadNestedTable(table_id);
  } else {
    blocks_.assign(BlockCountFor(file_size_), 0);
    action.PersistData(BytesOfTable(blocks_), false);
  }
  CheckTable(!RepeatsAPacket(blocks_));
}

void RkPersistDataFile::SaveMembers(RkPersistAction& action) {
  RaiseIf(blocks_.size() != BlockCountFor(file_size_), "RkPersistDataFile internal error");
  // A file that has shrunk below the limit gives up the table file it had.
  if (!HasNestedTable()) EraseNestedTable();
  if (file_size_ == 0) return;
  // Must come before the table is stored, since updating the last packet may change its ID there.
  if (trim_pending_ && IsModified()) TrimLastBlock();
  StoreTable(action, Storage(), blocks_, table_file_);
}

void RkPersistDataFile::CopyMembers(RkPersistAction& action) {
  if (file_size_ == 0) return;
  const Ref<IRkPacketStorage> target = action.TargetStorage();
  std::vector<int32_t> table = blocks_;
  for (int32_t& id : table) {
    // Packets are copied at their stored length, and holes stay holes. The new IDs go into the
    // copied table, so this file keeps its own.
    if (id != 0) id = target->AddPacket(AsBytes(RkReadPacketString(*Storage(), id)));
  }
  Ref<RkPersistDataFile> table_file;
  // The empty reference makes StoreTable create a table file in the target instead of writing to
  // this file's own.
  StoreTable(action, target, table, table_file);
}

void RkPersistDataFile::LoadNestedTable(int32_t id) {
  // The table gets its memory only once the file that holds it has proved sound.
  table_file_ = MakeRef<RkPersistDataFile>(Storage(), id);
  const size_t count = BlockCountFor(file_size_);
  const size_t stored_count = table_file_->Size() / kWordSize;
  // More entries than needed are accepted, because StoreTable overwrites the table from the start
  // and does not shorten it when the file shrinks.
  CheckTable(stored_count >= count && stored_count <= BlockCountFor(kMaxFileSize));
  blocks_.assign(count, 0);
  table_file_->ReadBytes(0, BytesOfTable(blocks_));
}

void RkPersistDataFile::StoreTable(RkPersistAction& action, const Ref<IRkPacketStorage>& storage,
                                   std::vector<int32_t>& table,
                                   Ref<RkPersistDataFile>& table_file) {
  action.PersistValue(file_size_);
  if (!HasNestedTable()) return action.PersistData(BytesOfTable(table), false);
  if (!table_file) table_file = MakeRef<RkPersistDataFile>(storage, kCreateNew);
  table_file->WriteBytes(0, BytesOfTable(table));
  // The table file is saved first, as its ID is what the object's data records.
  int32_t table_id = table_file->Save();
  action.PersistValue(table_id);
}

void RkPersistDataFile::EraseNestedTable() {
  // The member is cleared before the erasure, so a failure there leaves no reference to a
  // half-erased table.
  if (table_file_) std::exchange(table_file_, nullptr)->Erase();
}

Ref<RkPersistDataFile> RkAllocTemporaryDataFile() {
  return MakeRef<RkPersistDataFile>(RkGetTemporaryPacketStorage(true), kCreateNew);
}

}  // namespace rkdb
