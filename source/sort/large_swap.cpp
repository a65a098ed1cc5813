#include "sort/large_swap.h"

#include "frame/errors.h"

namespace rkdb {
namespace {

void MoveItem(RunReader& from, RunWriter& to) {
  to.Write(from.Item());
  from.Advance();
}

}  // namespace

TSortLargeSwap256::TSortLargeSwap256(SwapStreamFactory create_stream, const SortOrder& order)
    : TSwapContainer(create_stream, kRunPageSize), order_(order) {}

void TSortLargeSwap256::AddRun(std::span<const ByteView> items) {
  RunWriter run(*this, RunCoding::kPlain);
  for (const ByteView item : items) run.Write(item);
  Assert(run.Finish() == BlockCount(), "A run outgrew its block");
}

void TSortLargeSwap256::MergeRuns() {
  TSwapContainer& blocks = *this;
  cursor_.emplace(blocks, MergeRange(1, BlockCount()));
  RaiseIf(cursor_->AtEnd(), "");
}

int32_t TSortLargeSwap256::MergeRange(int32_t first_run, int32_t last_run) {
  Assert(first_run <= last_run);
  if (first_run == last_run) return first_run;
  const int32_t middle = (first_run + last_run) / 2;
  const int32_t first_half = MergeRange(first_run, middle);
  return MergeChains(first_half, MergeRange(middle + 1, last_run));
}

int32_t TSortLargeSwap256::MergeChains(int32_t first_x, int32_t first_y) {
  RunReader x(*this, first_x);
  RunReader y(*this, first_y);
  RunWriter merged(*this, RunCoding::kFrontCoded);
  while (!x.AtEnd() && !y.AtEnd()) {
    const int32_t place = order_.Compare(x.Item(), y.Item());
    if (place >= 0) MoveItem(x, merged);
    if (place <= 0) MoveItem(y, merged);
  }
  while (!x.AtEnd()) MoveItem(x, merged);
  while (!y.AtEnd()) MoveItem(y, merged);
  return merged.Finish();
}

}  // namespace rkdb
