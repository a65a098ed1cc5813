#include "fulltext/engine/indexes/abstract_bit_index.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "frame/errors.h"
#include "frame/progress.h"
#include "fulltext/engine/objects/abstract_base.h"
#include "fulltext/engine/objects/temp_container.h"
#include "fulltext/engine/temp_stream.h"

namespace rkdb {
namespace {

// The fields of a bulk entry. The arrival numbers the entries in the order in which they came.
constexpr size_t kCodeField = 0;
constexpr size_t kNumberField = 1;
constexpr size_t kArrivalField = 2;

}  // namespace

void TAbstractBitIndexV01::CheckUpdateAllowed(TIndexValues new_values) const {
  const bool allowed =
      BulkLoading() || (Deferring() ? new_values.empty() : LockState() == lsActive);
  Assert(allowed, "Invalid call...");
}

bool TAbstractBitIndexV01::SwitchLock(bool lock, const TPercentCallBack& /*progress*/) {
  if (lock) return true;
  ReplayJournal([this](ByteCursor& journal) { ReplayEntry(journal); });
  Base().ReindexRecords(*this, Changed().Bits());
  return true;
}

// The entries of one key come together, whatever they do to its set, and those of one number in
// the order in which they came.
void TAbstractBitIndexV01::BeginBulk() {
  const auto order = [](ByteView a, ByteView b) {
    const auto place = [](ByteView entry) {
      return std::tuple(SortField(entry, kCodeField) & ~kActionMask, SortField(entry, kNumberField),
                        SortField(entry, kArrivalField));
    };
    const auto place_a = place(a);
    const auto place_b = place(b);
    return place_a == place_b ? 0 : place_a < place_b ? kGoesFirst : kGoesAfter;
  };
  sorter_ = NewQelSort({.Compare = order, .Offset = 0});
}

void TAbstractBitIndexV01::CancelBulk() { sorter_ = nullptr; }

void TAbstractBitIndexV01::AddToBulk(int32_t code, int32_t number) {
  Assert(sorter_ != nullptr, "Invalid call...");
  sorter_->Add(MakeSortItem(code, number, sorter_->Count()));
}

bool TAbstractBitIndexV01::EndBulk(const TPercentCallBack& progress) {
  const std::unique_ptr<TWin32Sort> sorter = std::move(sorter_);
  sorter->Prepare(progress);
  const int32_t total = sorter->Count();
  const Ref<BitID> removed = NewTempBitID();
  const Ref<BitID> added = NewTempBitID();
  int32_t done = 0;
  for (ByteView entry = sorter->Next(); !entry.empty();) {
    const int32_t key = KeyOf(SortField(entry, kCodeField));
    const auto of_key = [&] {
      return !entry.empty() && KeyOf(SortField(entry, kCodeField)) == key;
    };
    do {
      const bool removal = ActionOf(SortField(entry, kCodeField)) == kRemoval;
      const int32_t number = SortField(entry, kNumberField);
      ++done;
      entry = sorter->Next();
      // Of a number's changes to the set, the last one counts.
      if (!of_key() || SortField(entry, kNumberField) != number) {
        (removal ? removed : added)->SetBit(number, true);
      }
    } while (of_key());
    ApplyDelta(key, *removed, *added);
    removed->Bits()->Clear();
    added->Bits()->Clear();
    // The entry that ended this key has been read too, so it counts.
    if (AsksToStop(progress, RoundedShare(std::min(done, total - 1) + 1, total, 99) + 1)) {
      return false;
    }
  }
  return true;
}

void TAbstractBitIndexV01::DoDelete(int32_t id) {
  sets_->Erase();
  TAbstractBaseIndex::DoDelete(id);
}

void TAbstractBitIndexV01::DoRelease() {
  sets_ = nullptr;
  TAbstractBaseIndex::DoRelease();
}

bool TAbstractBitIndexV01::CheckModified() {
  return TAbstractBaseIndex::CheckModified() || sets_->IsModified();
}

}  // namespace rkdb
