// Small routines that the older engine and the text search share.
#pragma once

#include <rkdb/bit_array.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "sort/quick_sort.h"
#include "words/charset.h"

namespace rkdb {

// A short string is stored as a length byte and its characters.
inline constexpr size_t kMaxShortString = 255;

// The position, counted from 1, of the first byte in which two ranges differ; 0 when the shorter
// one is how the other begins.
int32_t FirstDifference(ByteView a, ByteView b);

// The characters of `text` that are `letters`, with one `separator` for each run of others between
// them. No separator ends the result.
std::string FilterByCharSet(std::string_view text, const TCharSet32& letters, char separator);

constexpr TCharSet32 CharSetOf(std::string_view text) {
  TCharSet32 letters;
  for (const char c : text) letters.Include(static_cast<uint8_t>(c));
  return letters;
}

constexpr bool StartsWithStr(std::string_view prefix, std::string_view text) {
  return text.starts_with(prefix);
}

constexpr void TranslateBuf(std::span<char> buffer, const TCharMap& table) {
  for (char& c : buffer) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
}

// `compare(a, b)` is negative when `a` goes first. Equal items end up in any order.
template <class Items, class Compare>
void QuickSortPtrs(Items& items, Compare compare) {
  QuickSort(std::span(items), compare);
}

// Whether the sorted `items` hold `key`. `index` is the first item that is not smaller, by
// `compare(item, key)`: the first of equal items, or the place where the key belongs.
template <class Items, class Key, class Compare>
bool BinarySearchPtrs(const Items& items, const Key& key, size_t& index, Compare compare) {
  const auto place = std::partition_point(std::begin(items), std::end(items),
                                          [&](const auto& item) { return compare(item, key) < 0; });
  index = static_cast<size_t>(place - std::begin(items));
  return place != std::end(items) && compare(*place, key) == 0;
}

constexpr int32_t SmallerOf(int32_t a, int32_t b) { return std::min(a, b); }
constexpr int32_t LargerOf(int32_t a, int32_t b) { return std::max(a, b); }

// The progress callback that never stops anything.
constexpr bool DefaultPercentCallBack(uint8_t /*percent*/) { return false; }

// 1 when `a` is the larger, -1 when it is the smaller, else 0.
constexpr int32_t CompareIntegers(int32_t a, int32_t b) { return (a > b) - (a < b); }

// The other way round for texts: 1 when `a` sorts before `b`, byte by byte.
constexpr int32_t CompareShortStringsDesc(std::string_view a, std::string_view b) {
  return CompareIntegers(0, a.compare(b));
}

}  // namespace rkdb
