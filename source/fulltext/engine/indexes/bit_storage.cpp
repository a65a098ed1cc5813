#include "fulltext/engine/indexes/bit_storage.h"

#include "platform/cast.h"

namespace rkdb {
namespace {

constexpr int32_t kInlineNumberMask = 0x3FFFFFFF;

// Whether `op` removes whatever the other set does not hold.
bool KeepsOnlyOthers(RkBitOp op) { return op == boAnd || op == boNotAnd || op == boCopy; }

// Whether a member of the other set is one of the result.
bool ResultHolds(RkBitOp op, bool held) {
  if (op == boAnd) return held;
  if (op == boXor || op == boNotAnd) return !held;
  return op != boAndNot;
}

}  // namespace

void CombineCellInto(const Ref<IRkBitArray>& target, TAbstractPacketContainer& container,
                     int32_t cell, RkBitOp op) {
  if (!target) throw InvalidCastError();
  if (cell > 0) {
    target->Combine(container.NewBitID(cell)->Bits(), op);
  } else if (cell == 0) {
    if (KeepsOnlyOthers(op)) target->Clear();
  } else if (op <= boCopy) {
    const int32_t number = cell & kInlineNumberMask;
    const bool holds = ResultHolds(op, target->GetBit(number));
    if (KeepsOnlyOthers(op)) target->Clear();
    target->SetBit(number, holds);
  }
}

}  // namespace rkdb
