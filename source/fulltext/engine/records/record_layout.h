#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fulltext/engine/records/field_descriptor.h"
#include "platform/bytes.h"

namespace rkdb {

// A record type, and the conversion between the two forms of its records.
//
// In the memory form each field has a fixed offset, and an array is preceded by a byte that counts
// the elements present. The packed form, which is stored, keeps only those elements and only the
// characters of a string. Neither conversion trusts a length: what does not fit raises.
class TObjType {
 public:
  // Lays `fields` out, in place, and keeps a copy. An `expected_size` above 0 must be the size of
  // the memory form.
  TObjType(PObjFieldDescrs fields, int32_t expected_size);

  int32_t RecordSize() const { return descrs_.back().Offset; }

  // Raises when `record` is too short for the memory form.
  void CheckRecordBuffer(ByteView record) const;

  // Leaves the bytes of `record` that hold no value as they are. The callback sees each slot.
  void Unpack(ByteView packed, ByteSpan record, const TObjFieldCallback& field_callback = {}) const;

  // Returns how much of `packed` was filled. The callback sees each packed element.
  size_t Pack(ByteSpan packed, ByteView record, const TObjFieldCallback& field_callback = {}) const;

 private:
  // Walks a record in packing order. `count(field)` tells how many elements an array has, and
  // `visit(field, element, offset)` gets each value with its place in the memory form.
  template <class Count, class Visit>
  void ForEachValue(Count&& count, Visit&& visit) const;

  std::vector<TObjFieldDescr> descrs_;  // the end descriptor included
};

// The largest `RecordSize` of all layouts built so far.
int32_t ObjTypeMaxRecordSize();

}  // namespace rkdb
