// What the external sort orders: an item is a length byte followed by that many bytes.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace rkdb {

inline constexpr size_t kMaxSortItemSize = 256;

// The answers of a comparison, which say where its first argument goes.
inline constexpr int32_t kGoesFirst = 1;
inline constexpr int32_t kGoesAfter = -1;

class SortOrder {
 public:
  // `kGoesFirst`, `kGoesAfter`, or 0 for equal items.
  virtual int32_t Compare(ByteView a, ByteView b) const = 0;

 protected:
  ~SortOrder() = default;
};

// Where an item of 32-bit integers has the one numbered `field`, from 0.
constexpr size_t SortFieldOffset(size_t field) { return 1 + field * sizeof(int32_t); }

template <std::same_as<int32_t>... Fields>
auto MakeSortItem(Fields... fields) {
  std::array<std::byte, SortFieldOffset(sizeof...(fields))> item;
  StoreLE<uint8_t>(item, 0, item.size() - 1);
  size_t field = 0;
  (StoreLE<int32_t>(item, SortFieldOffset(field++), fields), ...);
  return item;
}

inline int32_t SortField(ByteView item, size_t field) {
  return LoadLE<int32_t>(item, SortFieldOffset(field));
}

// The key function that puts the smaller 32-bit integer first.
inline int32_t CompareIntegerKeys(ByteView a, ByteView b) {
  const auto key_a = LoadLE<int32_t>(a);
  const auto key_b = LoadLE<int32_t>(b);
  return key_a == key_b ? 0 : key_a < key_b ? kGoesFirst : kGoesAfter;
}

}  // namespace rkdb
