#include "storage/bitsets/key_directory.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "storage/bitsets/persist_bit_array.h"

namespace rkdb {
namespace {

constexpr int32_t kWordSize = sizeof(int32_t);
constexpr int32_t kWordsPerPair = 2;

// The front of the list moves to the dense file when it uses more than one key in `kDenseRatio`.
constexpr int32_t kDenseRatio = 5;
constexpr int32_t kLeastEntriesToMove = 10;
constexpr int32_t kEntriesBetweenMoves = 16;
constexpr int32_t kCandidateStep = 5;

constexpr std::string_view kBadKeyTable = "RkPersistBitStorage: invalid key table";

// Calls `visit(index, word)` for every word. A damaged size allocates nothing.
template <class Visit>
void ForEachWord(RkPersistDataFile& file, Visit visit) {
  std::array<int32_t, kPageSize / kWordSize> words;
  const int32_t total = file.HowLongs();
  for (int32_t first = 0; first < total; first += Count32(words)) {
    const int32_t count = std::min(Count32(words), total - first);
    file.Read(first * kWordSize, words.data(), count * kWordSize);
    for (int32_t i = 0; i < count; ++i) visit(first + i, words[i]);
  }
}

// The file `copy_id` of `target` is a copy of `source`, in which the last word of every `stride`
// is the ID of an array. Copies those arrays and enters their new IDs.
void CopyArrays(RkPersistDataFile& source, int32_t stride, const Ref<IRkPacketStorage>& target,
                int32_t copy_id) {
  const auto copy = MakeRef<RkPersistDataFile>(target, copy_id);
  ForEachWord(source, [&](int32_t index, int32_t id) {
    if (index % stride != stride - 1 || id == 0) return;
    if (copy->GetLong(index) != id) return DebugBreakSafe();
    copy->SetLong(index, MakeRef<RkPersistBitArray>(source.Storage(), id)->StoreInstanceTo(target));
  });
  RaiseIf(copy->Save() != copy_id,
          "RkPersistBitStorage.OnPersistAction(paCopyTo) internal error: DataFile StartPacket "
          "changed");
}

}  // namespace

int32_t KeyDirectory::Find(int32_t key) {
  if (key < dense_count_) return dense_->GetLong(key);
  const auto entry = LowerBound(key);
  return entry != sparse_list_.end() && entry->Key == key ? entry->ID : 0;
}

void KeyDirectory::Put(int32_t key, int32_t id) {
  Enter(key);
  if (key < dense_count_) return dense_->SetLong(key, id);
  LowerBound(key)->ID = id;
}

void KeyDirectory::Enter(int32_t key) {
  if (key < dense_count_) return;
  const auto entry = LowerBound(key);
  if (entry != sparse_list_.end() && entry->Key == key) return;
  sparse_list_.insert(entry, {key, 0});
  if (sparse_list_.size() % kEntriesBetweenMoves == 0) MoveToDense();
}

void KeyDirectory::EraseArrays() {
  const auto erase = [this](int32_t /*key*/, int32_t id) {
    if (id != 0) MakeRef<RkPersistBitArray>(dense_->Storage(), id)->Erase();
  };
  const std::vector<RkBitStorageEntry> sparse_list = std::exchange(sparse_list_, {});
  if (std::exchange(dense_count_, 0) != 0) ForEachWord(*dense_, erase);
  for (const RkBitStorageEntry& entry : sparse_list) erase(entry.Key, entry.ID);
}

void KeyDirectory::WriteSparse() {
  MoveToDense();
  std::vector<int32_t> words;
  for (const RkBitStorageEntry& entry : sparse_list_) {
    if (entry.ID != 0) words.insert(words.end(), {entry.Key, entry.ID});
  }
  sparse_->Truncate(0);
  if (!words.empty()) sparse_->Write(0, words.data(), Count32(words) * kWordSize);
}

void KeyDirectory::Persist(RkPersistAction& action) {
  const int32_t dense_id = action.PersistChild(dense_);
  const int32_t sparse_id = action.PersistChild(sparse_);
  action.PersistValue(dense_count_);
  if (action.Kind() == paLoad) {
    RaiseIf(dense_count_ != dense_->HowLongs(), kBadKeyTable);
    ReadSparse();
  } else if (action.Kind() == paCopyTo) {
    CopyArrays(*dense_, 1, action.TargetStorage(), dense_id);
    CopyArrays(*sparse_, kWordsPerPair, action.TargetStorage(), sparse_id);
  }
}

std::vector<RkBitStorageEntry>::iterator KeyDirectory::LowerBound(int32_t key) {
  return std::ranges::lower_bound(sparse_list_, key, {}, &RkBitStorageEntry::Key);
}

void KeyDirectory::MoveToDense() {
  if (Count32(sparse_list_) < kLeastEntriesToMove) return;
  for (int32_t count = Count32(sparse_list_) - 1; count > 0; count -= kCandidateStep) {
    if (sparse_list_[count].Key - dense_count_ < int64_t{kDenseRatio} * count) {
      return MoveFrontToDense(count);
    }
  }
}

// A failure leaves each key in exactly one place, and the count equal to the length of the file.
void KeyDirectory::MoveFrontToDense(int32_t count) {
  const auto drop_moved = [this] {
    sparse_list_.erase(sparse_list_.begin(), LowerBound(dense_count_));
  };
  try {
    for (const RkBitStorageEntry& entry : std::span(sparse_list_).first(count)) {
      dense_->SetLong(entry.Key, entry.ID);
      dense_count_ = entry.Key + 1;
    }
  } catch (...) {
    drop_moved();
    throw;
  }
  drop_moved();
}

void KeyDirectory::ReadSparse() {
  int32_t key = 0;
  ForEachWord(*sparse_, [&](int32_t index, int32_t word) {
    if (index % kWordsPerPair == 0) {
      key = word;
      return;
    }
    const int32_t least_key = sparse_list_.empty() ? dense_count_ : sparse_list_.back().Key + 1;
    RaiseIf(key < least_key || key > kBitStorageKeyMask, kBadKeyTable);
    sparse_list_.push_back({key, word});
  });
}

}  // namespace rkdb
