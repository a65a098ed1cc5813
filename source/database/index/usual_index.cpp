/*
 * Orders a set of rows by integer keys held in one data file, where the key of a row stands at the
 * index equal to its row ID. The host fills that file through a wrapper that makes each change
 * atomic. Sorting reads the file directly, passes pairs of key and row ID to a sorter, and writes
 * the row IDs in their final order to a temporary file. The progress callback can stop either
 * half.
 */
#include "database/index/usual_index.h"

#include <utility>

#include "database/index/traversal.h"
#include "frame/errors.h"
#include "frame/progress.h"
#include "sort/external_sort.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

// The fields of a sort item.
constexpr size_t kKeyField = 0;
constexpr size_t kRowField = 1;

// Collecting the keys and writing the result each take half of the scale.
constexpr int64_t kHalfScale = 50;
constexpr int64_t kRowsPerReport = 17;

// A view of a file in a database, for the host. No table brackets these changes, so it does.
class AtomicDataFile final : public Implements<IRkDataFile> {
 public:
  explicit AtomicDataFile(Ref<RkPersistDataFile> file) : file_(std::move(file)) {}

  RkObject* GetInstance() override { return file_.Get(); }

  int32_t HowLongs() override { return file_->HowLongs(); }
  int32_t GetLong(int32_t index) override { return file_->GetLong(index); }
  int32_t Size() override { return file_->Size(); }
  void Read(int32_t position, void* buffer, int32_t count) override {
    file_->Read(position, buffer, count);
  }

  void SetLong(int32_t index, int32_t value) override {
    RunAtomically(*file_->Storage(), [&] { file_->SetLong(index, value); });
  }
  void Write(int32_t position, const void* buffer, int32_t count) override {
    RunAtomically(*file_->Storage(), [&] { file_->Write(position, buffer, count); });
  }
  void Truncate(int32_t new_size) override {
    RunAtomically(*file_->Storage(), [&] { file_->Truncate(new_size); });
  }
  int32_t Save() override {
    return RunAtomically(*file_->Storage(), [&] { return file_->Save(); });
  }

 private:
  Ref<RkPersistDataFile> file_;
};

}  // namespace

void RkUsualIndex::OnPersistAction(RkPersistAction& action) {
  RkIndex::OnPersistAction(action);
  action.PersistChild(keys_);
}

Ref<IRkDataFile> RkUsualIndex::Sort(const Ref<IRkBitArray>& rows, bool ascending,
                                    const TPercentCallBack& progress) {
  RaiseIf(!rows, "Sort needs a set of rows");
  // The progress callback and a host's set of rows run foreign code, which may drop the last
  // reference to this index while `keys_` is still being read.
  const Ref<RkIndex> keep_alive(this);
  Ref<IRkDataFile> sorted = RkAllocTemporaryDataFile();
  const int32_t total = IntMax(rows->Count(), 1);
  // With 200 rows, position 34 reports 34 * 50 / 200 = 8 percent while collecting and 58 while
  // writing. The 64-bit position keeps the product from overflowing.
  const auto stops_at = [&](int64_t position, int64_t base) {
    return position % kRowsPerReport == 0 &&
           AsksToStop(progress, base + position * kHalfScale / total);
  };

  TWin32Sort sorter(IntegerSortKey(kKeyField));
  const bool collected = ForEachMember(*rows, [&](int32_t row_id) {
    if (stops_at(sorter.Count(), 0)) return false;
    // For keys 5 and -3, a descending sort uses -6 and 2, so the row with key 5 comes first.
    const int32_t key = keys_->GetLong(row_id);
    // The complement reverses the order of all keys; the lowest one has no negation.
    sorter.Add(MakeSortItem(ascending ? key : ~key, row_id));
    return true;
  });
  // A stopped sort gives null, never a partly filled file.
  if (!collected) return nullptr;

  sorter.Prepare();
  for (int32_t position = 0; position < sorter.Count(); ++position) {
    if (stops_at(position, kHalfScale)) return nullptr;
    sorted->SetLong(position, SortField(sorter.Next(), kRowField));
  }
  return sorted;
}

Ref<IRkDataFile> RkUsualIndex::GetDataFile() {
  // Made at the first request and then reused. It holds its own reference to the file, so the host
  // may keep it longer than the index.
  if (!host_keys_) host_keys_ = MakeRef<AtomicDataFile>(keys_);
  return host_keys_;
}

}  // namespace rkdb
