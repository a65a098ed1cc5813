/*
 * Maps each key to a bit set through a file of cells, where a cell holds the ID of a saved set and
 * 0 means that the key has none. Changes go through `ChangeSet`, which opens the set, alters it,
 * saves it and writes its ID back. Reads go from the cell straight to the set.
 */
#include "fulltext/engine/indexes/linear_bit_storage.h"

#include "frame/errors.h"
#include "storage/bitsets/persist_bit_array.h"

namespace rkdb {

template <class Change>
void TBitStorageLinear::ChangeSet(int32_t key, Change change) {
  // Saving may give the set another ID, so the cell is rewritten after each change. Cell 0 opens a
  // new set.
  MarkModified();
  const Ref<BitID> set = Container()->NewBitID(CellOf(key));
  change(*set);
  cells_->WriteInt(key & kKeyMask, set->Save());
}

Ref<IRkBitArray> TBitStorageLinear::GetKeys() {
  Ref<IRkBitArray> keys = RkAllocTemporaryBitArray();
  cells_->ForEachNonZeroInt([&](int32_t key, int32_t /*cell*/) { keys->SetBit(key, true); });
  return keys;
}

void TBitStorageLinear::CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) {
  CombineCellInto(target, *Container(), CellOf(key), op);
}

void TBitStorageLinear::CombineFrom(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) {
  ChangeSet(key, [&](BitID& set) { set.Bits()->Combine(source, op); });
}

void TBitStorageLinear::ApplyDelta(int32_t key, const BitID& removed, const BitID& added) {
  // Removal comes first, so a bit in both deltas ends up set: {1, 2} with {2, 3} removed and {3}
  // added gives {1, 3}.
  ChangeSet(key, [&](BitID& set) { set.Combine(removed, boAndNot).Combine(added, boOr); });
}

void TBitStorageLinear::SetBit(int32_t key, int32_t bit, bool value) {
  ChangeSet(key, [&](BitID& set) { set.SetBit(bit, value); });
}

bool TBitStorageLinear::GetBit(int32_t key, int32_t bit) {
  const int32_t cell = CellOf(key);
  return cell != 0 && Container()->NewBitID(cell)->GetBit(bit);
}

int32_t TBitStorageLinear::StoreTo(TAbstractPacketContainer& target) {
  const Ref<VirtualFile> copy = target.NewVirtualFile(0);
  cells_->ForEachNonZeroInt([&](int32_t key, int32_t cell) {
    // IDs hold only within one container, so the copy gets the ID of each copied set under the
    // same key.
    copy->WriteInt(key, Container()->NewBitID(cell)->StoreTo(target));
  });
  return copy->Save();
}

void TBitStorageLinear::DoLoad(int32_t id) {
  cells_ = Own(Container()->NewVirtualFile(id));
  CheckRange(cells_->IntCount(), 0, kKeyMask + 1);
}

void TBitStorageLinear::DoSave(int32_t& id) { id = cells_->Save(); }

void TBitStorageLinear::DoDelete(int32_t /*id*/) {
  cells_->ForEachNonZeroInt([&](int32_t key, int32_t cell) {
    // The cell is cleared before its set is discarded, so that a failure half-way leaves no cell
    // leading to a discarded set.
    cells_->WriteInt(key, 0);
    QelDiscard(Container()->NewBitID(cell));
  });
  cells_->Erase();
}

void TBitStorageLinear::DoRelease() { cells_ = nullptr; }

bool TBitStorageLinear::CheckModified() { return ModifiedFlag() || cells_->IsModified(); }

}  // namespace rkdb
