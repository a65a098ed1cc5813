#pragma once

#include <cstdint>

#include "fulltext/engine/records/record_number.h"

namespace rkdb {

// An entry of a usual index, as it is stored: a record number, above it seven bits that say which
// value of the record's field is meant, and on top whether its key equals the previous entry's.
class UsualEntry {
 public:
  static constexpr uint8_t kMaxElement = 127;

  constexpr explicit UsualEntry(int32_t stored) : stored_(stored) {}
  constexpr UsualEntry(int32_t rec, uint8_t element)
      : stored_(element << kElementShift | RecordNumber(rec)) {}

  constexpr int32_t Stored() const { return stored_; }
  constexpr int32_t Record() const { return RecordNumber(stored_); }
  constexpr uint8_t Element() const { return stored_ >> kElementShift & kMaxElement; }
  constexpr bool SameKey() const { return (stored_ & kSameKey) != 0; }

  constexpr UsualEntry WithSameKey(bool same) const {
    return UsualEntry(same ? stored_ | kSameKey : stored_ & ~kSameKey);
  }

  friend bool operator==(UsualEntry, UsualEntry) = default;

 private:
  static constexpr int kElementShift = 24;
  static constexpr int32_t kSameKey = INT32_MIN;

  int32_t stored_;
};

}  // namespace rkdb
