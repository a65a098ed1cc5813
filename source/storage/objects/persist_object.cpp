/*
 * Runs the life cycle of a stored object: construction loads it, saving and erasing go through the
 * subclass hooks under the global lock, and destruction releases its members. This code keeps the
 * ID, state and modified flag in step with those hooks. Changes climb the owner links to the root,
 * while the sibling links let a dying owner find its children.
 */
#include "storage/objects/persist_object.h"

#include <utility>

#include "frame/errors.h"
#include "frame/log.h"
#include "storage/global_lock.h"

namespace rkdb {

RkPersistObject::RkPersistObject(Ref<IRkPacketStorage> storage, int32_t id)
    : storage_(std::move(storage)), id_(id), state_(id == 0 ? osNew : osStored) {}

RkPersistObject::RkPersistObject(Ref<IRkPacketStorage> storage, CreateNewTag)
    : storage_(std::move(storage)), id_(0), state_(osNew), modified_(true) {
  RaiseIf(storage_->GetReadOnly(), "Cannot create new object, PacketStorage is ReadOnly");
}

RkPersistObject::~RkPersistObject() {
  SetOwner(nullptr);
  OrphanChildren();
}

void RkPersistObject::OrphanChildren() {
  const RkGlobalLock lock;
  // `SetOwner` takes the child off the head of the list, so each pass shortens it. It also clears
  // `orphaned_`, so the flag must be set afterwards.
  while (RkPersistObject* child = first_child_) {
    child->SetOwner(nullptr);
    child->orphaned_ = true;
  }
}

void RkPersistObject::AfterConstruction() {
  const RkGlobalLock lock;
  DoLoad(id_);
}

void RkPersistObject::BeforeDestruction() noexcept {
  const RkGlobalLock lock;
  RunOrLog(ClassName(), [this] {
    if (state_ == osNew && !storage_->GetReadOnly()) {
      SetOwner(nullptr);
      DoDelete(id_);
    } else if (state_ != osErased && IsModified()) {
      DebugMessageFmt("Object is not saved, ClassName: %s", ClassName());
    }
  });
  // Guarded apart from the step above, so that the members are released even when that step fails.
  RunOrLog(ClassName(), [this] { DoRelease(); });
}

int32_t RkPersistObject::StoreInstanceTo(const Ref<IRkPacketStorage>& /*target*/) {
  RaiseFmt("%s.StoreInstanceTo not implemented", ClassName());
}

bool RkPersistObject::IsReadOnly() const { return storage_->GetReadOnly(); }

void RkPersistObject::Erase() {
  const RkGlobalLock lock;
  CheckNotErased();
  DoDelete(id_);
  state_ = osErased;
}

void RkPersistObject::Delete() {
  const RkGlobalLock lock;
  // The ID is cleared before the hook runs, so a delete that raises leaves no ID of a packet that
  // may be gone.
  DoDelete(std::exchange(id_, 0));
}

int32_t RkPersistObject::Save() {
  const RkGlobalLock lock;
  CheckNotErased();
  if (IsModified()) {
    DoSave(id_);
    modified_ = false;
  }
  state_ = osStored;
  return id_;
}

void RkPersistObject::MarkModified() {
  CheckNotErased();
  CheckNotOrphaned();
  if (modified_) return;
  CheckWritable();
  // Owners go first: if one raises, this object stays unmarked, and the next call asks again
  // instead of returning early.
  if (owner_) owner_->MarkModified();
  modified_ = true;
}

void RkPersistObject::CheckNotErased() const { RaiseIf(state_ == osErased, "Object is ERASED"); }

void RkPersistObject::CheckWritable() const { RaiseIf(IsReadOnly(), "Object is ReadOnly"); }

void RkPersistObject::CheckNotOrphaned() const {
  const RkPersistObject* root = this;
  while (root->owner_) root = root->owner_;
  // Only the top of an orphaned tree carries the flag, so the check has to climb there from any
  // depth.
  RaiseIf(root->orphaned_, "Object belongs to a database that is closed");
}

void RkPersistObject::SetOwner(RkPersistObject* owner) {
  const RkGlobalLock lock;
  if (owner_) {
    (previous_sibling_ ? previous_sibling_->next_sibling_ : owner_->first_child_) = next_sibling_;
    if (next_sibling_) next_sibling_->previous_sibling_ = previous_sibling_;
  }
  owner_ = owner;
  orphaned_ = false;
  previous_sibling_ = nullptr;
  next_sibling_ = owner ? std::exchange(owner->first_child_, this) : nullptr;
  if (next_sibling_) next_sibling_->previous_sibling_ = this;
}

}  // namespace rkdb
