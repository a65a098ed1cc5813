/*
 * Presents a bit tree as a stored object, with the work itself done by the tree functions on
 * `root_`. Operations that change the array call `MarkModified` before the tree function, so the
 * call has been made even if that function raises halfway. New arrays and files are built in
 * temporary storage. The four `Do` methods at the end tie the tree to the object's ID when it is
 * loaded, saved, deleted or released.
 */
#include "storage/bitsets/persist_bit_array.h"

#include "frame/errors.h"
#include "platform/cast.h"
#include "storage/bitsets/bit_tree.h"
#include "storage/bitsets/tree_combine.h"
#include "storage/bitsets/tree_transfer.h"
#include "storage/bitsets/tree_traversal.h"
#include "storage/global_lock.h"
#include "storage/objects/data_file.h"
#include "storage/temporary_storage.h"

namespace rkdb {

void* RkPersistBitArray::QueryInterface(const Guid& id) {
  // The cast matters because the caller gets a bare `void*`: it has to point to the
  // `IRkBitArrayStream` base, whose address can differ from that of the object.
  return id == kIID ? static_cast<IRkBitArrayStream*>(this) : nullptr;
}

int32_t RkPersistBitArray::StoreInstanceTo(const Ref<IRkPacketStorage>& target) {
  const RkGlobalLock lock;
  return RkCopyBitTree(root_, *target);
}

int32_t RkPersistBitArray::Count() {
  const RkGlobalLock lock;
  return RkBitTreeCount(root_);
}

void RkPersistBitArray::Clear() {
  const RkGlobalLock lock;
  MarkModified();
  RkDeleteBitTree(root_);
}

bool RkPersistBitArray::PopFirst(int32_t& bit) {
  const RkGlobalLock lock;
  MarkModified();
  return RkPopFirstTreeBit(root_, bit);
}

Ref<IRkBitArray> RkPersistBitArray::Clone() {
  const RkGlobalLock lock;
  Ref<RkPersistBitArray> clone = RkAllocTemporaryBitArray();
  // The clone is still empty, so the OR amounts to a copy: a page that only the source has is
  // taken over with `boCopy`.
  RkCombineBitTrees(clone->root_, root_, boOr);
  return clone;
}

void RkPersistBitArray::SetRange(int32_t from_bit, int32_t to_bit, bool value) {
  const RkGlobalLock lock;
  MarkModified();
  RkSetTreeRange(root_, from_bit, to_bit, value);
}

Ref<IRkBitArray> RkPersistBitArray::Combine(const Ref<IRkBitArray>& other, RkBitOp op) {
  const RkGlobalLock lock;
  MarkModified();
  // `other` may be this very array. The tree then stays as it is, or is emptied if the operation
  // makes 0 of two set bits.
  RkCombineBitTrees(root_, InstanceAs<RkPersistBitArray>(other).root_, op);
  return Ref<IRkBitArray>(this);
}

Ref<IRkDataFile> RkPersistBitArray::ToDataFile() {
  const RkGlobalLock lock;
  Ref<IRkDataFile> file = RkAllocTemporaryDataFile();
  RkBitTreeToDataFile(root_, *file, false, nullptr);
  return file;
}

Ref<IRkBitArray> RkPersistBitArray::Remap(const Ref<IRkDataFile>& map,
                                          const TPercentCallBack& callback) {
  const RkGlobalLock lock;
  RaiseIf(!map, "Remap: the map is missing");
  // The callback may drop the host's references to these two.
  const Ref<IRkBitArray> held_self(this);
  const Ref<IRkDataFile> held_map = map;
  Ref<RkPersistBitArray> target = RkAllocTemporaryBitArray();
  if (RkRemapBitTree(root_, target->root_, *held_map, callback) == kTraversalStopped) {
    // The partly filled target is dropped here unsaved, which leaves nothing behind in the
    // temporary storage.
    return nullptr;
  }
  return target;
}

bool RkPersistBitArray::GetBit(int32_t bit) {
  const RkGlobalLock lock;
  return RkGetTreeBit(root_, bit);
}

void RkPersistBitArray::SetBit(int32_t bit, bool value) {
  const RkGlobalLock lock;
  MarkModified();
  RkPutTreeBit(root_, bit, value);
}

uint16_t RkPersistBitArray::GetSomeBits(int32_t* buffer, uint16_t max_count) {
  const RkGlobalLock lock;
  RaiseIf(!buffer && max_count != 0, "GetSomeBits: the buffer is missing");
  // The qualification is needed: inside the class, the plain name would find this method and hide
  // the function of the namespace.
  return rkdb::GetSomeBits(root_, buffer, max_count);
}

int32_t RkPersistBitArray::First() {
  const RkGlobalLock lock;
  return RkFirstTreeBit(root_);
}

std::string RkPersistBitArray::SaveToString() {
  const RkGlobalLock lock;
  return RkWriteBitTreeStream(root_);
}

void RkPersistBitArray::LoadFromString(std::string_view data) {
  const RkGlobalLock lock;
  MarkModified();
  RkReadBitTreeStream(root_, AsBytes(data));
}

void RkPersistBitArray::PutBits(std::span<const int32_t> changes) {
  const RkGlobalLock lock;
  MarkModified();
  PutTreeBits(root_, changes);
}

void RkPersistBitArray::CombineStored(IRkPacketStorage& storage, int32_t id, RkBitOp op) {
  const RkGlobalLock lock;
  RkBitTopNode other(storage);
  RkOpenBitTree(other, id);
  // Comes after the other tree is opened, so an ID that cannot be opened raises before this array
  // is marked or changed.
  MarkModified();
  RkCombineBitTrees(root_, other, op);
}

void RkPersistBitArray::DoLoad(int32_t id) { RkOpenBitTree(root_, id); }

void RkPersistBitArray::DoSave(int32_t& id) {
  id = RkReopenBitTree(root_);
  // Reached only when the save succeeded; after a failure the flag keeps its value for a repeated
  // save or for `FreeBitArray`.
  root_.PacketsChanged = false;
}

void RkPersistBitArray::DoDelete(int32_t id) {
  // Only a positive ID names a packet. An empty array has 0, and one whose sole member is 5 has
  // 0x80000005, which is negative, so neither needs a writable container.
  if (id > 0) CheckWritable();  // before the tree in memory is taken apart
  RkDeleteBitTree(root_);
  root_.PacketsChanged = false;
}

void RkPersistBitArray::DoRelease() { FreeBitArray(root_, ID()); }

Ref<RkPersistBitArray> RkAllocTemporaryBitArray() {
  return MakeRef<RkPersistBitArray>(RkGetTemporaryPacketStorage(true), kCreateNew);
}

}  // namespace rkdb
