// The walks that the indexes take over their arguments.
#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_objects.h>

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "frame/errors.h"

namespace rkdb {

// Calls `visit(variant)` for a value, or for each element of an array of values. Null and a group
// have none, and so has an array of groups: each of its elements counts as the group that it is.
template <class Visit>
void ForEachIndexedValue(const Ref<IRkDBDataObject>& data, Visit&& visit) {
  const RkDBDataKind kind = data ? data->GetKind() : dkGroup;
  if (kind == dkValue) {
    visit(data->AsValue()->GetValue());
  } else if (kind == dkArray) {
    const Ref<IRkDBArray> array = data->AsArray();
    if (array->GetCount() == 0 || array->GetFieldInfo().FieldType == dbtGroup) return;
    for (int32_t i = 0; i < array->GetCount(); ++i) visit(array->GetValueItem(i)->GetValue());
  }
}

// Calls `visit(member)` for what the set holds now, ascending, whatever becomes of the set
// meanwhile. False as soon as a call answers false. A set of the host's that lists more members
// than it was asked for, gives no copy of itself or lists them out of order raises.
template <class Visit>
bool ForEachMember(IRkBitArray& bits, Visit&& visit) {
  constexpr uint16_t kBatchSize = 4096;
  std::array<int32_t, kBatchSize> batch;
  uint16_t count = bits.GetSomeBits(batch.data(), kBatchSize);
  const Ref<IRkBitArray> rest = count == kBatchSize ? bits.Clone() : nullptr;
  int64_t previous = -1;
  while (true) {
    RaiseIf(count > kBatchSize || (count == kBatchSize && !rest), "Invalid members of a bit array");
    for (const int32_t member : std::span(batch).first(count)) {
      RaiseIf(member <= std::exchange(previous, member), "Invalid members of a bit array");
      if (!visit(member)) return false;
    }
    if (count < kBatchSize) return true;
    rest->SetRange(batch.front(), batch.back(), false);
    count = rest->GetSomeBits(batch.data(), kBatchSize);
  }
}

}  // namespace rkdb
