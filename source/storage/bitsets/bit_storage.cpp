/*
 * Keeps a bit array per key and collects single-bit changes before applying them. SetBit leaves a
 * change in pending_, and opening a key through LockBitArray applies that key's changes first.
 * Open arrays stand in locks_, sorted by key; Close saves a changed one and enters its ID in
 * directory_. A save therefore runs in a fixed order: pending changes, open arrays, then the
 * directory that names them.
 */
#include "storage/bitsets/bit_storage.h"

#include <algorithm>
#include <utility>

#include "frame/errors.h"
#include "frame/log.h"
#include "platform/cast.h"
#include "storage/packets/packet_access.h"

namespace rkdb {

void RkPersistBitStorage::OnPersistAction(RkPersistAction& action) {
  RkPersistObjectByAction::OnPersistAction(action);
  if (action.Kind() == paSave || (action.Kind() == paCopyTo && IsModified())) {
    CheckNotLocked();
    ApplyAllPending();
    // ApplyAllPending closes what it opens; this takes care of arrays that an earlier failed save
    // left open.
    CloseAll();
    directory_.WriteSparse();
  } else if (action.Kind() == paDelete) {
    pending_.Clear();
    directory_.EraseArrays();
  }
  directory_.Persist(action);
}

void RkPersistBitStorage::SetBit(int32_t key, int32_t bit, bool value) {
  MarkModified();
  key &= kBitStorageKeyMask;
  bit &= kBitNumberMask;
  // The sign tells setting from clearing: 5 sets bit 5, and ~5 = -6 clears it. This needs a bit
  // number that is not negative, hence the mask above.
  const int32_t change = value ? bit : ~bit;
  if (!pending_.TryAppend(key, change)) Post(key, change);
}

bool RkPersistBitStorage::GetBit(int32_t key, int32_t bit) {
  LockedBitArray bits(*this, key, false);
  const bool value = bits && bits->GetBit(bit);
  bits.Release();
  return value;
}

void RkPersistBitStorage::ApplyTo(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) {
  RaiseIf(!target, "RkPersistBitStorage: the target is missing");
  CheckBitOp(op);
  auto* array = TryInstanceAs<RkPersistBitArray>(*target);
  // With a settled ID the packets hold the whole set, so the target can combine with them directly
  // and no array is opened.
  if (const int32_t id = array ? SettledID(key) : 0) {
    return array->CombineStored(*Storage(), id, op);
  }
  LockedBitArray bits(*this, key, false);
  if (bits) {
    target->Combine(bits.array(), op);
  } else if (!RkCombineBitValues(true, false, op)) {
    // Against an empty set, a member of the target becomes "true op false". Under AND that is
    // false, so the target is cleared; under OR it is true and the target stays as it is.
    target->Clear();
  }
  bits.Release();
}

void RkPersistBitStorage::Combine(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) {
  LockedBitArray bits(*this, key, true);
  bits->Combine(source, op);
  bits.Release();
}

bool RkPersistBitStorage::HasKey(int32_t key) {
  key &= kBitStorageKeyMask;
  // The pending changes may create the set or empty it, so they have to be applied before the
  // answer is known.
  if (pending_.Has(key)) ApplyPending(key);
  return FindOpen(key) || directory_.Find(key) != 0;
}

Ref<RkPersistBitArray> RkPersistBitStorage::LockBitArray(int32_t key, bool create) {
  key &= kBitStorageKeyMask;
  if (create) CheckWritable();
  // Must come before Open: ApplyPending closes the key's array again, which erases its entry from
  // locks_.
  if (pending_.Has(key)) ApplyPending(key);
  RkBitStorageLock* open = Open(key, create);
  if (!open) return nullptr;
  ++open->LockCount;
  return open->BitArray;
}

void RkPersistBitStorage::UnlockBitArray(int32_t key, const Ref<RkPersistBitArray>& array) {
  if (!array) return;
  key &= kBitStorageKeyMask;
  RkBitStorageLock* open = FindOpen(key);
  RaiseFmtIf(!open || open->LockCount == 0,
             "RkPersistBitStorage: BitArray with key=$%.8x not locked", key);
  RaiseIf(open->BitArray != array, "RkPersistBitStorage: invalid BitArray");
  // The count drops before the save. If Close raises, an entry without locks remains, which a
  // later lock or CloseAll takes up again.
  if (--open->LockCount == 0) Close(*open);
}

// The start packet goes first, so whatever can refuse must do so before.
void RkPersistBitStorage::DoDelete(int32_t id) {
  CheckNotLocked();
  CloseAll();
  RunAtomically(*Storage(), [&] { RkPersistObjectByAction::DoDelete(id); });
}

void RkPersistBitStorage::DoRelease() {
  // Arrays may have been saved under IDs that the stored directory has never heard of.
  if (State() == osStored && IsModified()) Storage()->Abandon();
  CheckNotLocked();
  RkPersistObjectByAction::DoRelease();
}

// The ID under which the key's set is stored with every change; 0 when there is none.
int32_t RkPersistBitStorage::SettledID(int32_t key) {
  key &= kBitStorageKeyMask;
  return pending_.Has(key) || FindOpen(key) ? 0 : directory_.Find(key);
}

// The pointer is good only until locks_ next gains or loses an entry.
RkPersistBitStorage::RkBitStorageLock* RkPersistBitStorage::FindOpen(int32_t key) {
  const auto open = std::ranges::lower_bound(locks_, key, {}, &RkBitStorageLock::Key);
  return open != locks_.end() && open->Key == key ? &*open : nullptr;
}

// Gives an entry whose lock count is still 0 if it is new; LockBitArray raises it, while
// ApplyPending closes the entry without ever locking it.
RkPersistBitStorage::RkBitStorageLock* RkPersistBitStorage::Open(int32_t key, bool create) {
  if (RkBitStorageLock* open = FindOpen(key)) return open;
  const int32_t id = directory_.Find(key);
  if (id == 0 && !create) return nullptr;
  auto array = MakeRef<RkPersistBitArray>(Storage(), id);
  array->SetOwner(this);
  const auto place = std::ranges::lower_bound(locks_, key, {}, &RkBitStorageLock::Key);
  return &*locks_.insert(place, {key, 0, std::move(array), id});
}

// After a failure the array stays open, so that this can be repeated.
void RkPersistBitStorage::Close(RkBitStorageLock& open) {
  // The IDs can differ although the array is unmodified, when an earlier attempt saved the array
  // but failed to enter it in the directory.
  if (open.BitArray->IsModified() || open.BitArray->ID() != open.EnteredID) {
    MarkModified();
    directory_.Put(open.Key, open.BitArray->Save());
  }
  locks_.erase(locks_.begin() + (&open - locks_.data()));
}

void RkPersistBitStorage::Post(int32_t key, int32_t change) {
  // A locked array takes the change at once, since its holders would not see a pending one.
  if (RkBitStorageLock* open = FindOpen(key); open && open->LockCount != 0) {
    return open->BitArray->PutBits({&change, 1});
  }
  if (pending_.IsFull()) ApplyAllPending();
  // Which keys become dense depends on the order in which they first come.
  directory_.Enter(key);
  pending_.Append(key, change);
}

// Applying a key's changes a second time does no harm, so a failure can leave all of them pending.
void RkPersistBitStorage::ApplyPending(int32_t key) {
  RkBitStorageLock& open = *Open(key, true);
  pending_.Drain(key,
                 [&open](std::span<const int32_t> changes) { open.BitArray->PutBits(changes); });
  Close(open);
}

void RkPersistBitStorage::ApplyAllPending() {
  for (const int32_t key : pending_.Keys()) ApplyPending(key);
  // Reached only when every key has been applied; a failure before that leaves the changes in
  // place.
  pending_.Clear();
}

void RkPersistBitStorage::CheckNotLocked() const {
  // The lock count itself is the predicate, so arrays that are open with no locks do not count.
  RaiseIf(std::ranges::any_of(locks_, &RkBitStorageLock::LockCount),
          "RkPersistBitStorage: some BitArray\"s are locked");
}

// Closes from the back, so that erasing an entry moves no other. A failing save ends the loop and
// keeps the rest open.
void RkPersistBitStorage::CloseAll() {
  while (!locks_.empty()) Close(locks_.back());
}

LockedBitArray::~LockedBitArray() {
  if (array_) RunOrLog("Unlocking a bit array", [this] { Release(); });
}

// The reference is taken out before unlocking, so the destructor does not unlock a second time
// after a failure.
void LockedBitArray::Release() { storage_->UnlockBitArray(key_, std::exchange(array_, nullptr)); }

}  // namespace rkdb
