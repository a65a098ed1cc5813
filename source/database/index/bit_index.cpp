/*
 * Files row ids under integer keys, one set per value, in a single bit storage. Table changes come
 * in through UpdateRow, which moves a row between sets, while SetBits replaces a whole set at
 * once. Lookups merge stored sets into a new temporary one, so a result is apart from the index.
 */
#include "database/index/bit_index.h"

#include <utility>

#include "database/index/traversal.h"
#include "frame/errors.h"
#include "frame/progress.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

RkIntArray IntegersOf(const Ref<IRkDBDataObject>& data) {
  RkIntArray integers;
  ForEachIndexedValue(data, [&](const Variant& value) { integers.push_back(value.ToInteger()); });
  return integers;
}

}  // namespace

void RkBitIndex::OnPersistAction(RkPersistAction& action) {
  RkIndex::OnPersistAction(action);
  action.PersistChild(bit_storage_);
}

void RkBitIndex::UpdateRow(int32_t row_id, const Ref<IRkDBDataObject>& old_data,
                           const Ref<IRkDBDataObject>& new_data) {
  const RkIntArray old_values = IntegersOf(old_data);
  const RkIntArray new_values = IntegersOf(new_data);
  // All clearing comes before any setting, since a value can be in both lists. Going from {1, 2}
  // to {2, 3} clears 1 and 2, then sets 2 and 3; the other order would drop the row from set 2.
  for (const int32_t value : old_values) bit_storage_->SetBit(value, row_id, false);
  for (const int32_t value : new_values) bit_storage_->SetBit(value, row_id, true);
}

Ref<IRkBitArray> RkBitIndex::GetBits(int32_t value) {
  Ref<IRkBitArray> rows = RkAllocTemporaryBitArray();
  bit_storage_->ApplyTo(value, rows, boOr);
  return rows;
}

Ref<IRkBitArray> RkBitIndex::GetUnion(const Ref<IRkBitArray>& values,
                                      const TPercentCallBack& progress) {
  RaiseIf(!values, "GetUnion needs a set of values");
  // The progress callback is foreign code that may release the index while the loop still uses it.
  const Ref<RkIndex> keep_alive(this);
  const Ref<IRkBitArray> rows = RkAllocTemporaryBitArray();
  const int64_t total = IntMax(values->Count(), 1);
  int64_t done = 0;
  const bool finished = ForEachMember(*values, [&](int32_t value) {
    // Asked before each value, with the share already done: four values give 0, 25, 50 and 75.
    if (AsksToStop(progress, done++ * 100 / total)) return false;
    bit_storage_->ApplyTo(value, rows, boOr);
    return true;
  });
  // Null tells a stopped run from a finished one without rows, which gives an empty set.
  return finished ? rows : nullptr;
}

void RkBitIndex::SetBits(int32_t value, const Ref<IRkBitArray>& bits) {
  InstanceAs<RkPersistBitArray>(bits);  // refused before the key gets a set
  RunAtomically(*Storage(), [&] { bit_storage_->Combine(value, bits, boCopy); });
}

void RkBitIndex::Clear() {
  MarkModified();
  auto empty = MakeRef<RkPersistBitStorage>(Storage(), kCreateNew);
  empty->SetOwner(this);
  // The index lets go first, so that a failure cannot leave it with sets that are half erased.
  const Ref<RkPersistBitStorage> old = std::exchange(bit_storage_, std::move(empty));
  RunAtomically(*Storage(), [&] { old->Erase(); });
}

std::string_view RkBitIndex::InterfaceName() const {
  return AccessInfo().AccessType == idx_atManual ? "IRkDBManualBitIndex" : "IRkDBBitIndex";
}

}  // namespace rkdb
