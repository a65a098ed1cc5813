/*
 * Finds the ID of a bit array by its integer key, first by comparing the key with the dense count,
 * which selects either a word of the dense file or a binary search of the sorted list. Entering
 * keys makes the list grow, and from time to time its front passes to the dense file. Changes to
 * the list stay in memory until the write step turns it into pairs of words, so that step has to
 * come before storing. Loading checks those pairs while it rebuilds the list, and copying also
 * copies the arrays that the IDs name.
 */
#include "storage/bitsets/key_directory.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "platform/bytes.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/objects/id_table.h"

namespace rkdb {
namespace {

constexpr int32_t kWordsPerPair = 2;

// The front of the list moves to the dense file when it uses more than one key in `kDenseRatio`.
constexpr int32_t kDenseRatio = 5;
constexpr int32_t kLeastEntriesToMove = 10;
constexpr int32_t kEntriesBetweenMoves = 16;
constexpr int32_t kCandidateStep = 5;

constexpr std::string_view kBadKeyTable = "RkPersistBitStorage: invalid key table";

}  // namespace

int32_t KeyDirectory::Find(int32_t key) {
  if (key < dense_count_) return dense_->GetLong(key);
  const auto entry = LowerBound(key);
  return entry != sparse_list_.end() && entry->Key == key ? entry->ID : 0;
}

void KeyDirectory::Put(int32_t key, int32_t id) {
  Enter(key);
  // `Enter` may just have moved this key to the dense file, so the side is chosen only after it.
  // The list is searched again because insertions and moves invalidate iterators.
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
  if (std::exchange(dense_count_, 0) != 0) dense_->ForEachNonZeroLong(erase);
  for (const RkBitStorageEntry& entry : sparse_list) erase(entry.Key, entry.ID);
}

void KeyDirectory::WriteSparse() {
  MoveToDense();
  std::vector<int32_t> words;
  for (const RkBitStorageEntry& entry : sparse_list_) {
    // A key that was entered but never got an array is not stored. `Find` gives 0 for it before
    // and after a load.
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
    CopyArrays(action.TargetStorage(), dense_id, sparse_id);
  }
}

std::vector<RkBitStorageEntry>::iterator KeyDirectory::LowerBound(int32_t key) {
  return std::ranges::lower_bound(sparse_list_, key, {}, &RkBitStorageEntry::Key);
}

void KeyDirectory::MoveToDense() {
  if (Count32(sparse_list_) < kLeastEntriesToMove) return;
  for (int32_t count = Count32(sparse_list_) - 1; count > 0; count -= kCandidateStep) {
    // The entry at `count` is the first that would stay behind. With 16 entries of keys 0, 4, ...
    // 60 and nothing dense yet, `count` is 15 and 60 < 75, so 15 entries move, the dense count
    // becomes 57, and key 60 stays in the list. The 64-bit product cannot overflow.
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
      // Raised only after the word is written: if `SetLong` raises, this key is still at or above
      // the count and `drop_moved` keeps it in the list.
      dense_count_ = entry.Key + 1;
    }
  } catch (...) {
    drop_moved();
    throw;
  }
  drop_moved();
}

// The list grows only as sound pairs arrive, so a damaged size allocates nothing.
void KeyDirectory::ReadSparse() {
  int32_t least_key = dense_count_;
  for (int32_t pair = 0, pairs = sparse_->HowLongs() / kWordsPerPair; pair < pairs; ++pair) {
    const int32_t key = sparse_->GetLong(pair * kWordsPerPair);
    // Keys must ascend strictly from the dense count, or the binary search would miss some. The
    // upper limit also keeps `key + 1` from overflowing.
    RaiseIf(key < least_key || key > kBitStorageKeyMask, kBadKeyTable);
    sparse_list_.push_back({key, sparse_->GetLong(pair * kWordsPerPair + 1)});
    least_key = key + 1;
  }
}

void KeyDirectory::CopyArrays(const Ref<IRkPacketStorage>& target, int32_t dense_id,
                              int32_t sparse_id) {
  const auto copy_array = [&](int32_t /*index*/, int32_t id) {
    return MakeRef<RkPersistBitArray>(dense_->Storage(), id)->StoreInstanceTo(target);
  };
  RelinkCopiedTable(*dense_, target, dense_id, copy_array);
  RelinkCopiedTable(*sparse_, target, sparse_id, [&](int32_t index, int32_t word) {
    // Even words are keys and stay as they are; odd words are IDs, replaced by those of the copied
    // arrays.
    return index % kWordsPerPair == 0 ? word : copy_array(index, word);
  });
}

}  // namespace rkdb
