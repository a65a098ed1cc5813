// How the values of a record reach an index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "fulltext/engine/objects/qel_object.h"
#include "fulltext/engine/records/field_descriptor.h"
#include "platform/bytes.h"

namespace rkdb {

// The values of one field in one record. Each borrows its bytes in the record's memory form: a
// number, or the slot of a short string.
using TIndexValues = std::span<const ByteView>;
inline constexpr size_t kMaxIndexValues = 255;

// Raises "Incorrect field type for %s : %d".
[[noreturn]] void RaiseIncorrectFieldType(const TQelObject& index, int32_t field_type);

// Raises the same unless the type is that of a byte, word or integer.
void CheckIntegerField(const TQelObject& index, uint8_t field_type);

// These raise "Stream read error" when `value` is too short. Bytes and words have no sign.
int32_t IntegerValue(uint8_t field_type, ByteView value);
std::string_view ShortStringValue(ByteView value);

// Computes the `n`-th value of `record`, counted from 1, into `value`; false when it has no more.
// `which` tells the record before a change from the one after it.
using TCountValEvent = std::function<bool(TQelObject* sender, uint8_t which, int32_t rec, uint8_t n,
                                          ByteView record, ByteSpan value)>;
inline constexpr uint8_t kOldRecord = 0;
inline constexpr uint8_t kNewRecord = 1;

// Raises "CountVal not assigned for index %s" when `count_val` is empty.
void CheckCountValAssigned(const TQelObject& index, const TCountValEvent& count_val);

// The values that a counted index asks its event for.
class CountedValues {
 public:
  struct Shape {
    size_t MaxCount;
    size_t ValueSize;
  };

  // An empty `record` has no values. Raises first of all when `count_val` is not assigned.
  CountedValues(TQelObject& index, const TCountValEvent& count_val, Shape shape, uint8_t which,
                int32_t rec, ByteView record);
  CountedValues(const CountedValues&) = delete;
  CountedValues& operator=(const CountedValues&) = delete;

  TIndexValues Values() const { return values_; }

 private:
  std::vector<std::byte> cells_;
  std::vector<ByteView> values_;
};

}  // namespace rkdb
