#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>

#include "fulltext/engine/objects/bit_id.h"
#include "fulltext/engine/objects/qel_object.h"

namespace rkdb {

// Sets of numbers by integer key. A key without a set counts as having the empty one.
//
// A set is stored as a cell, which is the ID of its bit array: 0 for the empty set, and negative
// for a set of one number, which the cell holds itself.
class TAbstractBitStorage : public TQelObject {
 public:
  using TQelObject::TQelObject;

  // The keys whose set is not empty, as a temporary bit array.
  virtual Ref<IRkBitArray> GetKeys() = 0;
  virtual bool HasKey(int32_t key) = 0;

  // `target` changes in the first, the key's set in the second.
  virtual void CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) = 0;
  virtual void CombineFrom(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) = 0;

  // A number that is both removed and added stays.
  virtual void ApplyDelta(int32_t key, const BitID& removed, const BitID& added) = 0;

  virtual void SetBit(int32_t key, int32_t bit, bool value) = 0;
  virtual bool GetBit(int32_t key, int32_t bit) = 0;

  // The storage's own set, when it has one for the key and keeps it open; else null.
  virtual Ref<BitID> FindLoadedSet(int32_t key) = 0;
};

// Combines the set of a cell of `container` into `target`.
void CombineCellInto(const Ref<IRkBitArray>& target, TAbstractPacketContainer& container,
                     int32_t cell, RkBitOp op);

}  // namespace rkdb
