#include "fulltext/engine/objects/abstract_base.h"

#include <algorithm>
#include <utility>

#include "frame/errors.h"

namespace rkdb {
namespace {

// The chain that holds the countable indexes, and the one of all memo handlers.
constexpr uint8_t kCommonChain = 0;

// Takes `item` out of the chain that starts at `head`; false when it is not there.
template <class T>
bool TakeOutOfChain(T*& head, T* T::*next, T& item) {
  for (T** link = &head; *link; link = &((*link)->*next)) {
    if (*link != &item) continue;
    *link = std::exchange(item.*next, nullptr);
    return true;
  }
  return false;
}

// This may end `item`.
template <class T>
void Disown(std::vector<Ref<T>>& owned, T& item) {
  item.SetOwner(nullptr);
  std::erase(owned, Ref(&item));
}

}  // namespace

TAbstractBase::~TAbstractBase() {
  for (const Ref<TAbstractBaseIndex>& index : all_indexes_) {
    index->base_ = nullptr;
    index->next_ = nullptr;
  }
  for (const Ref<TAbstractMemo>& memo : all_memos_) memo->next_memo_ = nullptr;
}

void TAbstractBase::LinkIndex(const Ref<TAbstractBaseIndex>& index) {
  const uint8_t id = index->ObjectId();
  const bool countable = id >= kFirstCountableId;
  RaiseFmtIf(countable && indexes_[id], "More then one countable index with id = %d", id);
  Assert(!index->base_, "The index is linked already");
  all_indexes_.push_back(Own(index));
  index->base_ = this;
  if (countable) indexes_[id] = index.Get();
  index->next_ = std::exchange(indexes_[countable ? kCommonChain : id], index.Get());
}

void TAbstractBase::UnlinkIndex(TAbstractBaseIndex& index) {
  const uint8_t id = index.ObjectId();
  const bool countable = id >= kFirstCountableId;
  RaiseFmtIf(countable && !indexes_[id], "Unlink error: index with id = %d", id);
  TAbstractBaseIndex*& head = indexes_[countable ? kCommonChain : id];
  RaiseIf(!TakeOutOfChain(head, &TAbstractBaseIndex::next_, index), "UnLinkIndex error");
  if (countable) indexes_[id] = nullptr;
  index.base_ = nullptr;
  Disown(all_indexes_, index);
}

void TAbstractBase::LinkMemo(const Ref<TAbstractMemo>& memo) {
  const uint8_t id = memo->ObjectId();
  RaiseFmtIf(id == kCommonChain, "Memo %s ID = 0", memo->ClassName());
  if (memos_[id]) RaiseFmt("Memo ID %d allready used by %s", id, memos_[id]->ClassName());
  Assert(!memo->Owner(), "The memo handler is linked already");
  all_memos_.push_back(Own(memo));
  memos_[id] = memo.Get();
  memo->next_memo_ = std::exchange(memos_[kCommonChain], memo.Get());
}

void TAbstractBase::UnlinkMemo(TAbstractMemo& memo) {
  RaiseIf(!TakeOutOfChain(memos_[kCommonChain], &TAbstractMemo::next_memo_, memo),
          "UnLinkMemo error");
  memos_[memo.ObjectId()] = nullptr;
  Disown(all_memos_, memo);
}

void TAbstractBase::SetIndexesLockState(TIndexLockState state, const TPercentCallBack& progress) {
  for (const Ref<TAbstractBaseIndex>& index : all_indexes_) index->SetLockState(state);
  const auto is_invalid = [](const auto& index) { return index->LockState() == lsInvalid; };
  if (state == lsActive && std::ranges::any_of(all_indexes_, is_invalid)) Reindex(progress);
}

}  // namespace rkdb
