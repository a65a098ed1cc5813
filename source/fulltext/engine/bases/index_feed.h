// How a change of one record reaches the indexes of its base.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fulltext/engine/bases/value_collector.h"
#include "fulltext/engine/objects/abstract_base.h"
#include "platform/bytes.h"

namespace rkdb {

// Whether the indexes of that id are fed the values of a field rather than whole records.
bool IsFieldIndexId(uint8_t id);

// One index that a change reaches, with the values of its field. A countable index has none: it
// is given the whole records.
struct IndexFeed {
  TAbstractBaseIndex* Index;
  const ValueCollector::Field* Field;

  // Raises what the index would refuse at the outset, and changes nothing.
  void Check(int32_t rec, ByteView old_record, ByteView new_record) const;
  void Give(int32_t rec, ByteView old_record, ByteView new_record) const;
};

// Every index that a change with these values reaches, in the order in which they are fed.
std::vector<IndexFeed> IndexFeedsOf(const TAbstractBase& base, const ValueCollector& values);

// Leaves invalid those of `fed` that may hold a part of a change that failed half-way. A locked
// index has noted no more than what the record held before, which it still holds.
void InvalidateFed(std::span<const IndexFeed> fed) noexcept;

}  // namespace rkdb
