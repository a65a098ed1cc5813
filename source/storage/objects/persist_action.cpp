#include "storage/objects/persist_action.h"

#include <set>
#include <utility>

#include "frame/errors.h"
#include "storage/global_lock.h"
#include "storage/objects/start_packet_action.h"

namespace rkdb {
namespace {

// Follows the nested loads that one outermost load sets off, under the global lock. In a sound
// file they form a tree; one that reaches a packet twice would go round or multiply without end.
class LoadScope {
 public:
  LoadScope(const IRkPacketStorage& storage, int32_t id)
      : parent_(innermost_),
        outermost_(parent_ ? parent_->outermost_ : this),
        depth_(parent_ ? parent_->depth_ + 1 : 0) {
    RaiseIf(depth_ > kMaxPersistNesting, "Stored objects are nested too deeply");
    if (parent_ && id != 0) {
      RaiseFmtIf(!outermost_->loaded_.emplace(&storage, id).second,
                 "Stored object %d is referred to more than once", id);
    }
    innermost_ = this;
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;
  ~LoadScope() { innermost_ = parent_; }

 private:
  static inline constinit LoadScope* innermost_ = nullptr;

  LoadScope* parent_;
  LoadScope* outermost_;
  int depth_;
  std::set<std::pair<const IRkPacketStorage*, int32_t>> loaded_;  // used in the outermost only
};

// Collects what a save would, but leaves the children unsaved.
class MeasuringAction final : public RkPersistAction_Std {
 public:
  explicit MeasuringAction(RkPersistObjectByAction& object)
      : RkPersistAction_Std(object, paSave, 0) {}

  int32_t PersistChild(uint8_t /*class_id*/, Ref<RkPersistObject>& /*child*/) override {
    int32_t id = 0;
    PersistValue(id);
    return id;
  }
};

}  // namespace

void RkPersistAction::PersistValue(bool& flag) {
  uint8_t byte = flag ? 1 : 0;
  PersistValue(byte);
  flag = byte != 0;
}

size_t RkPersistAction::PersistCount(size_t count, size_t least_element_size) {
  const bool loading = Kind() == paLoad;
  int32_t stored = loading ? 0 : static_cast<int32_t>(count);
  PersistValue(stored);
  if (!loading) return count;
  RaiseFmtIf(stored < 0 || std::cmp_greater(stored, Remaining() / least_element_size),
             "Invalid stored length: %d", stored);
  return static_cast<size_t>(stored);
}

int32_t RkPersistObjectByAction::StoreInstanceTo(const Ref<IRkPacketStorage>& target) {
  const RkGlobalLock lock;
  RkPersistAction_Std action(*this, paCopyTo, ID(), target);
  OnPersistAction(action);
  int32_t copy_id = 0;
  action.StoreStartPacket(copy_id);
  return copy_id;
}

void RkPersistObjectByAction::CheckStoredSize() {
  MeasuringAction action(*this);
  OnPersistAction(action);
  action.CheckImageSize();
}

void RkPersistObjectByAction::DoLoad(int32_t id) {
  const LoadScope scope(*Storage(), id);
  RkPersistAction_Std action(*this, paLoad, id);
  OnPersistAction(action);
}

void RkPersistObjectByAction::DoSave(int32_t& id) {
  RkPersistAction_Std action(*this, paSave, id);
  OnPersistAction(action);
  action.StoreStartPacket(id);
}

void RkPersistObjectByAction::DoDelete(int32_t id) {
  RkPersistAction_Std action(*this, paDelete, id);
  try {
    OnPersistAction(action);
  } catch (...) {
    // The object lives on, but its start packet is gone and the ID free for another.
    ForgetID();
    throw;
  }
}

void RkPersistObjectByAction::DoRelease() {
  RkPersistAction_Std action(*this, paRelease, 0);
  OnPersistAction(action);
}

}  // namespace rkdb
