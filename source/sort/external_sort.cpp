#include "sort/external_sort.h"

#include <algorithm>
#include <utility>

#include "frame/errors.h"
#include "frame/progress.h"
#include "sort/quick_sort.h"

namespace rkdb {
namespace {

constexpr size_t kMaxItems = 16384;

int32_t CompareBy(const SortKey& key, ByteView a, ByteView b) {
  return key.Compare(a.subspan(std::min(key.Offset, a.size())),
                     b.subspan(std::min(key.Offset, b.size())));
}

}  // namespace

TWin32Sort::TWin32Sort(SortKey key1, SortKey key2, SwapStreamFactory create_stream)
    : key1_(key1), key2_(key2), create_stream_(create_stream), buffer_(kRunPageCapacity) {
  RaiseIf(!key1.Compare, "nil compare...");
}

int32_t TWin32Sort::Compare(ByteView a, ByteView b) const {
  const int32_t place = CompareBy(key1_, a, b);
  return place == 0 && key2_.Compare ? CompareBy(key2_, a, b) : place;
}

void TWin32Sort::Add(ByteView item) {
  if (item.empty()) return Prepare();
  CheckNotPrepared();
  Assert(item.size() == LoadLE<uint8_t>(item) + size_t{1}, "An item belies its length byte");
  if (buffer_used_ + item.size() >= kRunPageCapacity || items_.size() == kMaxItems) StoreRun();
  const ByteSpan copy = ByteSpan(buffer_).subspan(buffer_used_, item.size());
  CopyBytes(item, copy);
  items_.push_back(copy);
  buffer_used_ += item.size();
  ++count_;
}

void TWin32Sort::Prepare(const TPercentCallBack& progress) {
  CheckNotPrepared();
  prepared_ = true;
  StoreRun();
  int64_t merged = 0;
  for (const Container& container : containers_) {
    container->MergeRuns();
    AsksToStop(progress, RoundedShare(++merged, std::ssize(containers_), 100));
  }
  for (Container& container : std::exchange(containers_, {})) QueueForReading(std::move(container));
}

ByteView TWin32Sort::Next() {
  if (queue_.empty()) return {};
  RunReader& cursor = queue_.back()->Cursor();
  CopyBytes(cursor.Item(), current_.bytes);
  cursor.Advance();
  Container container = std::move(queue_.back());
  queue_.pop_back();
  if (!cursor.AtEnd()) QueueForReading(std::move(container));
  return current_.View();
}

void TWin32Sort::CheckNotPrepared() const { RaiseIf(prepared_, "Sort: allready prepared..."); }

void TWin32Sort::StoreRun() {
  if (items_.empty()) return;
  QuickSort(std::span(items_), [this](ByteView a, ByteView b) { return -Compare(a, b); });
  if (containers_.empty() || containers_.back()->IsFull()) {
    containers_.push_back(std::make_unique<TSortLargeSwap256>(create_stream_, *this));
  }
  containers_.back()->AddRun(items_);
  items_.clear();
  buffer_used_ = 0;
}

void TWin32Sort::QueueForReading(Container container) {
  const ByteView item = container->Cursor().Item();
  const auto place = std::ranges::partition_point(
      queue_, [&](const Container& other) { return Compare(other->Cursor().Item(), item) < 0; });
  queue_.insert(place, std::move(container));
}

}  // namespace rkdb
