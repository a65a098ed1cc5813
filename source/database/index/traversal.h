// The walks that the indexes take over their arguments.
#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_objects.h>

#include <array>
#include <cstdint>
#include <span>

namespace rkdb {

// Calls `visit(variant)` for a value, or for each element of an array. Null and a group have none.
template <class Visit>
void ForEachIndexedValue(const Ref<IRkDBDataObject>& data, Visit&& visit) {
  const RkDBDataKind kind = data ? data->GetKind() : dkGroup;
  if (kind == dkValue) {
    visit(data->AsValue()->GetValue());
  } else if (kind == dkArray) {
    const Ref<IRkDBArray> array = data->AsArray();
    for (int32_t i = 0; i < array->GetCount(); ++i) visit(array->GetValueItem(i)->GetValue());
  }
}

// Calls `visit(member)` for what the set holds now, ascending, whatever becomes of the set
// meanwhile. False as soon as a call answers false.
template <class Visit>
bool ForEachMember(IRkBitArray& bits, Visit&& visit) {
  constexpr uint16_t kBatchSize = 4096;
  std::array<int32_t, kBatchSize> batch;
  uint16_t count = bits.GetSomeBits(batch.data(), kBatchSize);
  const Ref<IRkBitArray> rest = count == kBatchSize ? bits.Clone() : nullptr;
  while (true) {
    for (const int32_t member : std::span(batch).first(count)) {
      if (!visit(member)) return false;
    }
    if (count < kBatchSize) return true;
    rest->SetRange(batch.front(), batch.back(), false);
    count = rest->GetSomeBits(batch.data(), kBatchSize);
  }
}

}  // namespace rkdb
