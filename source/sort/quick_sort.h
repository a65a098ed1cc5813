#pragma once

#include <cstddef>
#include <span>
#include <utility>

namespace rkdb {

// Sorts around the middle item; `compare(item, pivot)` is negative when the item goes first.
// Unlike the standard sort, it leaves equal items in the same order with every compiler.
template <class T, class Compare>
void QuickSort(std::span<T> items, const Compare& compare) {
  while (items.size() > 1) {
    const ptrdiff_t last = std::ssize(items) - 1;
    const T pivot = items[last / 2];
    ptrdiff_t left = 0;
    ptrdiff_t right = last;
    while (left <= right) {
      while (left < last && compare(items[left], pivot) < 0) ++left;
      while (right > 0 && compare(items[right], pivot) > 0) --right;
      if (left <= right) std::swap(items[left++], items[right--]);
    }
    // Only the shorter part is a call, which keeps the stack shallow for any input.
    std::span<T> shorter = items.first(right + 1);
    items = items.subspan(left);
    if (shorter.size() > items.size()) std::swap(shorter, items);
    QuickSort(shorter, compare);
  }
}

}  // namespace rkdb
