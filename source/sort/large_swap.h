#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "sort/run_chain.h"
#include "sort/sort_item.h"
#include "sort/swap_container.h"

namespace rkdb {

// Up to 256 sorted runs of one block each, which are merged into one and then read.
class TSortLargeSwap256 : private TSwapContainer {
 public:
  // `order` outlives the container.
  TSortLargeSwap256(SwapStreamFactory create_stream, const SortOrder& order);

  bool IsFull() const { return BlockCount() == kMaxRuns; }

  // `items` are in order, and take less than `kRunPageCapacity` bytes.
  void AddRun(std::span<const ByteView> items);

  // Ends the input, and puts the cursor on the first item.
  void MergeRuns();

  RunReader& Cursor() { return *cursor_; }

 private:
  static constexpr int32_t kMaxRuns = 256;

  // Both return the first block of the merged chain.
  int32_t MergeRange(int32_t first_run, int32_t last_run);
  int32_t MergeChains(int32_t first_x, int32_t first_y);

  const SortOrder& order_;
  std::optional<RunReader> cursor_;
};

}  // namespace rkdb
