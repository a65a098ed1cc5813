#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>
#include <memory>

#include "fulltext/engine/indexes/base_index.h"
#include "fulltext/engine/indexes/bit_storage.h"
#include "sort/external_sort.h"

namespace rkdb {

// An index that keeps sets of numbers in a bit storage. A bulk load sorts its changes by key, so
// that each set changes once, and ends as the same changes would one by one.
class TAbstractBitIndexV01 : public TAbstractBaseIndex {
 public:
  using TAbstractBaseIndex::TAbstractBaseIndex;

  // The operations of the bit storage.
  virtual bool HasKey(int32_t key) { return sets_->HasKey(key); }
  virtual void CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) {
    sets_->CombineInto(key, target, op);
  }
  virtual void CombineFrom(int32_t key, const Ref<IRkBitArray>& source, RkBitOp op) {
    sets_->CombineFrom(key, source, op);
  }
  virtual void ApplyDelta(int32_t key, const BitID& removed, const BitID& added) {
    sets_->ApplyDelta(key, removed, added);
  }
  virtual void SetBit(int32_t key, int32_t number, bool value) {
    sets_->SetBit(key, number, value);
  }
  virtual bool GetBit(int32_t key, int32_t number) { return sets_->GetBit(key, number); }
  Ref<BitID> FindLoadedSet(int32_t key) { return sets_->FindLoadedSet(key); }

 protected:
  // An update code is the low 30 bits of a key, with two bits below them that say what happens.
  static constexpr int32_t kRemoval = 1;
  static constexpr int32_t kAddition = 2;
  static constexpr int kActionBits = 2;
  static constexpr int32_t kActionMask = (1 << kActionBits) - 1;
  static constexpr int32_t kCodeKeyMask = 0x3FFFFFFF;
  static constexpr int32_t UpdateCode(int32_t key, int32_t action) {
    return key << kActionBits | action;
  }
  static constexpr int32_t ActionOf(int32_t code) { return code & kActionMask; }
  static constexpr int32_t KeyOf(int32_t code) { return code >> kActionBits & kCodeKeyMask; }

  void DoDelete(int32_t id) override;
  void DoRelease() override;
  bool CheckModified() override;

  bool SwitchLock(bool lock, const TPercentCallBack& progress) override;
  void BeginBulk() override;
  void CancelBulk() override;
  bool EndBulk(const TPercentCallBack& progress) override;

  // Takes one entry off the journal and hands its removals to `AddToBulk`.
  virtual void ReplayEntry(ByteCursor& journal) = 0;

  void AddToBulk(int32_t code, int32_t number);

  // Asserts that the state allows such an update: a locked index adds nothing. A bulk load takes
  // removals too, and of the changes that it takes for one number and key, the last one counts.
  void CheckUpdateAllowed(TIndexValues new_values) const;

  TAbstractBitStorage& Sets() const { return *sets_; }

  template <class BitStorage>
  void OpenSets(int32_t id) {
    sets_ = Own(MakeRef<BitStorage>(kNoObjectId, Container(), id));
  }

 private:
  Ref<TAbstractBitStorage> sets_;
  std::unique_ptr<TWin32Sort> sorter_;  // during a bulk load
};

}  // namespace rkdb
