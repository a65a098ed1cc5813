/*
 * Keeps a sorted list of keys in memory, each with a set of numbers and a list of numbers still
 * waiting to join it. Changes go through EntryToChange, which adds a missing key and marks the
 * storage modified; lookups use Find and add nothing. Both then reach the set through SetOf, which
 * first merges the waiting numbers, so code that needs a key's members must not read the set
 * directly. Saving stores every set first and then writes the keys and the resulting cells to one
 * virtual file.
 */
#include "fulltext/engine/indexes/hashed_bit_storage.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "frame/errors.h"
#include "fulltext/engine/useful.h"
#include "storage/bitsets/persist_bit_array.h"

namespace rkdb {
namespace {

// The stored form counts its keys in two bytes.
constexpr size_t kMaxStoredKeys = std::numeric_limits<uint16_t>::max();

// Four megabytes: the postings of about half a megabyte of text.
constexpr size_t kMaxWaitingNumbers = size_t{1} << 20;

}  // namespace

// On a miss, `index` is where the key belongs: 1 for key 5 among 3 and 9. EntryToChange inserts
// there, which keeps the list sorted.
bool TBitStorageHashe::Locate(int32_t key, size_t& index) const {
  return BinarySearchPtrs(entries_, key, index, [](const Entry& entry, int32_t wanted) {
    return CompareIntegers(entry.key, wanted);
  });
}

TBitStorageHashe::Entry* TBitStorageHashe::Find(int32_t key) {
  size_t index = 0;
  return Locate(key, index) ? &entries_[index] : nullptr;
}

// The reference points into the vector, so it holds only until another key is inserted.
TBitStorageHashe::Entry& TBitStorageHashe::EntryToChange(int32_t key) {
  MarkModified();
  size_t index = 0;
  if (!Locate(key, index)) entries_.insert(entries_.begin() + index, Entry{key, nullptr, {}});
  return entries_[index];
}

// Readers call this too, since merging changes how the members are held but not which they are.
// The waiting numbers are dropped only after Include has returned, and the total falls by the same
// count.
BitID& TBitStorageHashe::SetOf(Entry& entry) {
  if (!entry.set) entry.set = Own(Container()->NewBitID(0));
  if (!entry.waiting.empty()) {
    entry.set->Include(entry.waiting);
    waiting_count_ -= std::exchange(entry.waiting, {}).size();
  }
  return *entry.set;
}

void TBitStorageHashe::AddNumbers(int32_t key, std::span<const int32_t> numbers) {
  std::vector<int32_t>& waiting = EntryToChange(key).waiting;
  waiting.insert(waiting.end(), numbers.begin(), numbers.end());
  waiting_count_ += numbers.size();
  // The bound is on the total over all keys. Once it is passed, every entry is merged, not just
  // this one, which brings the total back to zero.
  if (waiting_count_ <= kMaxWaitingNumbers) return;
  for (Entry& entry : entries_) SetOf(entry);
}

Ref<IRkBitArray> TBitStorageHashe::GetKeys() {
  Ref<IRkBitArray> keys = RkAllocTemporaryBitArray();
  for (Entry& entry : entries_) {
    // The count is needed because a key stays listed after its set was emptied. HasKey is still
    // true for such a key.
    if (SetOf(entry).Count() != 0) keys->SetBit(entry.key, true);
  }
  return keys;
}

void TBitStorageHashe::CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) {
  Entry* entry = Find(key);
  // An absent key acts as the empty set, cell 0, which clears the target for operations such as
  // boAnd. A null target takes this way too and raises there.
  if (!entry || !target) return CombineCellInto(target, *Container(), 0, op);
  target->Combine(SetOf(*entry).Bits(), op);
}

void TBitStorageHashe::CombineFrom(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) {
  SetOf(EntryToChange(key)).Bits()->Combine(source, op);
}

void TBitStorageHashe::ApplyDelta(int32_t key, const BitID& removed, const BitID& added) {
  // Removing first lets a number in both sets stay: {1, 2} with 2 and 3 removed and 3 added
  // becomes {1, 3}.
  SetOf(EntryToChange(key)).Combine(removed, boAndNot).Combine(added, boOr);
}

void TBitStorageHashe::SetBit(int32_t key, int32_t bit, bool value) {
  SetOf(EntryToChange(key)).SetBit(bit, value);
}

bool TBitStorageHashe::GetBit(int32_t key, int32_t bit) {
  Entry* entry = Find(key);
  return entry && SetOf(*entry).GetBit(bit);
}

Ref<BitID> TBitStorageHashe::FindLoadedSet(int32_t key) {
  Entry* entry = Find(key);
  return entry ? Ref(&SetOf(*entry)) : nullptr;
}

void TBitStorageHashe::CheckStorable() const {
  RaiseFmtIf(entries_.size() > kMaxStoredKeys, "%s cannot store %d keys", ClassName(),
             entries_.size());
}

// The layout is the key count, all keys, then all cells in the same order: two keys take 2 + 8 + 8
// = 18 bytes. `cell_of` stores a set and returns its cell, so the key limit is checked before the
// first call.
template <class CellOf>
std::string TBitStorageHashe::StoredForm(CellOf cell_of) {
  CheckStorable();
  std::string stored;
  AppendLE<uint16_t>(stored, static_cast<uint16_t>(entries_.size()));
  for (const Entry& entry : entries_) AppendLE<int32_t>(stored, entry.key);
  for (Entry& entry : entries_) AppendLE<int32_t>(stored, cell_of(SetOf(entry)));
  return stored;
}

int32_t TBitStorageHashe::StoreTo(TAbstractPacketContainer& target) {
  const std::string stored = StoredForm([&](BitID& set) { return set.StoreTo(target); });
  const Ref<VirtualFile> copy = target.NewVirtualFile(0);
  copy->Write(0, AsBytes(stored));
  return copy->Save();
}

void TBitStorageHashe::DoLoad(int32_t id) {
  store_ = Own(Container()->NewVirtualFile(id));
  const std::string stored = store_->ReadAll();
  if (stored.empty()) return;
  ByteCursor cells(AsBytes(stored));
  // Taking the keys moves `cells` on to the first cell, so the two cursors then advance in step.
  ByteCursor keys(cells.Take(cells.Read<uint16_t>() * sizeof(int32_t)));
  while (!keys.AtEnd()) {
    const auto key = keys.Read<int32_t>();
    // Keys must rise strictly, because the binary search depends on it; a duplicate is refused as
    // well.
    RaiseFmtIf(!entries_.empty() && key <= entries_.back().key, "%s corrupted...", ClassName());
    entries_.push_back({key, Own(Container()->NewBitID(cells.Read<int32_t>())), {}});
  }
}

void TBitStorageHashe::DoSave(int32_t& id) {
  const std::string stored = StoredForm([](BitID& set) { return set.Save(); });
  // Emptied first, so that a shorter list leaves no old bytes at the end.
  store_->SetSize(0);
  store_->Write(0, AsBytes(stored));
  id = store_->Save();
}

void TBitStorageHashe::DoDelete(int32_t /*id*/) {
  // The list is moved out first, so the storage no longer refers to any set while these are
  // discarded.
  std::vector<Entry> entries = std::exchange(entries_, {});
  waiting_count_ = 0;
  store_->Erase();
  for (Entry& entry : entries) QelDiscard(std::move(entry.set));
}

void TBitStorageHashe::DoRelease() {
  store_ = nullptr;
  entries_.clear();
}

// A set handed out by FindLoadedSet can change without the storage being marked, so each open set
// is asked. Numbers that wait without a set are covered by the flag, which EntryToChange has set.
bool TBitStorageHashe::CheckModified() {
  return ModifiedFlag() || std::ranges::any_of(entries_, [](const Entry& entry) {
           return entry.set && entry.set->IsModified();
         });
}

}  // namespace rkdb
