#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/bitsets/key_directory.h"
#include "storage/bitsets/pending_bits.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/objects/persist_action.h"

namespace rkdb {

// A map from keys, taken modulo 2^30, to sets of numbers. A key without a set has the empty one.
class IRkBitStorage : public virtual IRkInterface {
 public:
  virtual void SetBit(int32_t key, int32_t bit, bool value) = 0;
  virtual bool GetBit(int32_t key, int32_t bit) = 0;

  // target := target op (the set of `key`).
  virtual void ApplyTo(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) = 0;

  // (the set of `key`) := (the set of `key`) op source.
  virtual void Combine(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) = 0;
};

// The stored map from keys to bit arrays on which the indexes build.
//
// `SetBit` is accepted or refused at once, but only noted: a key's notes are applied together,
// before anything else uses that key. So it is the fastest way to change single bits. What a
// failing container keeps from being applied or saved stays pending for the next attempt.
class RkPersistBitStorage final : public RkPersistObjectByAction, public IRkBitStorage {
 public:
  static constexpr uint8_t kClassID = 3;
  static constexpr std::string_view kClassName = "RkPersistBitStorage";

  using RkPersistObjectByAction::RkPersistObjectByAction;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  void OnPersistAction(RkPersistAction& action) override;

  void SetBit(int32_t key, int32_t bit, bool value) override;
  bool GetBit(int32_t key, int32_t bit) override;
  void ApplyTo(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) override;
  void Combine(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) override;

  // Whether the key has a set, without opening it. A set that has become empty is dropped.
  bool HasKey(int32_t key);

  // `LockedBitArray` pairs these two. All locks of a key share one array, which the last unlock
  // saves. Without `create` a key that has no set gives null, and unlocking null does nothing.
  // The lock is gone even when the save raises.
  Ref<RkPersistBitArray> LockBitArray(int32_t key, bool create);
  void UnlockBitArray(int32_t key, const Ref<RkPersistBitArray>& array);

 private:
  // An open array. One without locks is still here because it could not be saved.
  struct RkBitStorageLock {
    int32_t Key;
    int32_t LockCount;
    Ref<RkPersistBitArray> BitArray;
    int32_t EnteredID;  // what the directory has for the key
  };

  void DoDelete(int32_t id) override;
  void DoRelease() override;

  int32_t SettledID(int32_t key);
  RkBitStorageLock* FindOpen(int32_t key);
  RkBitStorageLock* Open(int32_t key, bool create);
  void Close(RkBitStorageLock& open);
  void Post(int32_t key, int32_t change);
  void ApplyPending(int32_t key);
  void ApplyAllPending();
  void CheckNotLocked() const;
  void CloseAll();

  KeyDirectory directory_;
  std::vector<RkBitStorageLock> locks_;  // by key
  PendingBits pending_;                  // never for a key that is locked
};

// Holds the lock on one key's array while it lives. Letting go can fail, in the save of a changed
// array: `Release` raises that, while the destructor only logs it.
class LockedBitArray {
 public:
  LockedBitArray(RkPersistBitStorage& storage, int32_t key, bool create)
      : storage_(&storage), key_(key), array_(storage.LockBitArray(key, create)) {}
  LockedBitArray(LockedBitArray&&) noexcept = default;
  ~LockedBitArray();

  // False when the key has no set and none was to be created.
  explicit operator bool() const { return array_ != nullptr; }

  const Ref<RkPersistBitArray>& array() const { return array_; }
  RkPersistBitArray* operator->() const { return array_.Get(); }

  void Release();

 private:
  Ref<RkPersistBitStorage> storage_;
  int32_t key_;
  Ref<RkPersistBitArray> array_;
};

}  // namespace rkdb
