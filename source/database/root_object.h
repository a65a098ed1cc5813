#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "storage/objects/persist_action.h"

namespace rkdb {

// The number of a container's root cell.
enum RootSlot : uint8_t { kNoRoot = 0, kDatabaseRoot = 54, kIndexesRoot = 55 };

// A catalogue: an object whose ID stands in a root cell, and whose start packet lists its children.
class RkPersistRoot : public RkPersistObjectByAction {
 public:
  // One that is opened by its ID has no root cell, and is never written back.
  RkPersistRoot(Ref<IRkPacketStorage> storage, int32_t id)
      : RkPersistObjectByAction(std::move(storage), id) {}

  RkPersistRoot(RootSlot root_slot, const Ref<IRkPacketStorage>& storage)
      : RkPersistObjectByAction(storage, storage->GetRoot(root_slot)), root_slot_(root_slot) {}

 protected:
  bool HasRootSlot() const { return root_slot_ != kNoRoot; }

  // Saves the changes, if any, and notes the ID in the root cell. Nothing is committed.
  void SaveToRoot() {
    if (!HasRootSlot() || State() == osErased || !IsModified()) return;
    Storage()->SetRoot(root_slot_, Save());
  }

  // Appends `child` to `list`, a stored member, unless the start packet would outgrow its limit.
  template <class T>
  void AdoptChild(std::vector<Ref<T>>& list, const Ref<T>& child) {
    list.push_back(child);
    try {
      CheckStoredSize();
    } catch (...) {
      list.pop_back();
      throw;
    }
    child->SetOwner(this);
  }

 private:
  RootSlot root_slot_ = kNoRoot;
};

}  // namespace rkdb
