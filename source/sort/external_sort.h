#pragma once

#include <rkdb/bit_array.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sort/large_swap.h"
#include "sort/sort_item.h"
#include "sort/swap_container.h"

namespace rkdb {

// One key of a sort. The function sees what both items hold from `Offset` on, their length bytes
// being at 0, and answers like `SortOrder::Compare`.
struct SortKey {
  int32_t (*Compare)(ByteView a, ByteView b) = nullptr;
  size_t Offset = 0;
};

// Ascending by one field of items made by `MakeSortItem`.
constexpr SortKey IntegerSortKey(size_t field) {
  return {CompareIntegerKeys, SortFieldOffset(field)};
}

// Sorts any number of items: `Add` them, `Prepare`, then read them with `Next`. Equal items come in
// no particular order. Items are gathered into runs of 64 KB, the runs of each swap container are
// merged by `Prepare`, and the containers as they are read.
class TWin32Sort : public SortOrder {
 public:
  // `key2`, which may be left out, decides between items that are equal by `key1`.
  explicit TWin32Sort(SortKey key1, SortKey key2 = {},
                      SwapStreamFactory create_stream = CreateMemorySwapStream);
  TWin32Sort(const TWin32Sort&) = delete;
  TWin32Sort& operator=(const TWin32Sort&) = delete;
  virtual ~TWin32Sort() = default;

  int32_t Compare(ByteView a, ByteView b) const override;

  // Takes a copy of the item, which starts with its length byte. No item at all means `Prepare`.
  void Add(ByteView item);

  // Ends the input. `progress` hears of each merged container, and cannot stop the work.
  void Prepare(const TPercentCallBack& progress = {});

  // The next item, valid until the next call; no bytes at the end and before `Prepare`.
  ByteView Next();

  // The number of items added.
  int32_t Count() const { return count_; }

 private:
  using Container = std::unique_ptr<TSortLargeSwap256>;

  void CheckNotPrepared() const;
  void StoreRun();
  void QueueForReading(Container container);

  SortKey key1_;
  SortKey key2_;
  SwapStreamFactory create_stream_;
  int32_t count_ = 0;
  bool prepared_ = false;

  std::vector<std::byte> buffer_;  // the run being gathered
  size_t buffer_used_ = 0;
  std::vector<ByteView> items_;  // in `buffer_`

  std::vector<Container> containers_;  // until `Prepare`; the last takes new runs
  std::vector<Container> queue_;       // after it; the last has the item that goes first
  SortItemBuffer current_;
};

}  // namespace rkdb
