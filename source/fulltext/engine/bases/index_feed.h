// How a change of one record reaches the indexes of its base.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Every index that a change with these values reaches. It keeps no list: each walk follows the
// index chains of the base, in the order in which the indexes are fed, so walks agree as long as
// no index is linked or unlinked in between.
class IndexFeeds {
 public:
  IndexFeeds(const TAbstractBase& base, const ValueCollector& values)
      : base_(base), values_(values) {}

  template <class Visit>
  void ForEach(Visit visit) const {
    for (const ValueCollector::Field& field : values_.Fields()) {
      if (!IsFieldIndexId(field.Id)) continue;
      for (TAbstractBaseIndex* index = base_.IndexChain(field.Id); index; index = index->Next()) {
        visit(IndexFeed{index, &field});
      }
    }
    for (TAbstractBaseIndex* index = base_.IndexChain(0); index; index = index->Next()) {
      visit(IndexFeed{index, nullptr});
    }
  }

  // Leaves invalid those of the first `count` that may hold a part of a change that failed
  // half-way. A locked index has noted no more than what the record held before, which it still
  // holds.
  void InvalidateFirst(size_t count) const noexcept;

 private:
  const TAbstractBase& base_;
  const ValueCollector& values_;
};

}  // namespace rkdb
