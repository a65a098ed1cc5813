#pragma once

#include <string>
#include <string_view>

#include "frame/stream_io.h"
#include "storage/objects/persist_action.h"

namespace rkdb {

// Turns a whole tree of objects into one byte string, children inline, or rebuilds one from it.
// The caller passes the action to the `OnPersistAction` of the tree's root. A class whose trees are
// deep may put its children's members inline itself, between `EnterChild` and `LeaveChild`.
class RkPersistAction_to_stream final : public RkPersistAction {
 public:
  // Writes; the result is `Writer().GetDataString()`.
  RkPersistAction_to_stream();

  // Reads `data`. The children are new objects in the container of `root`, which owns them all.
  RkPersistAction_to_stream(RkPersistObjectByAction& root, std::string_view data);

  IRkStreamWriter& Writer() const { return *writer_; }
  IRkStreamReader& Reader() const { return *reader_; }

  using RkPersistAction::PersistChild;

  RkPersistActionKind Kind() const override { return writer_ ? paSave : paLoad; }
  void PersistData(ByteSpan buffer, bool zero_if_empty) override;
  void PersistString(std::string& text) override;
  int32_t PersistChild(uint8_t class_id, Ref<RkPersistObject>& child) override;

  // What `PersistChild` does before and after the child's members: checks the depth and, when
  // reading, makes the child. A failure ends the action, so nothing needs to undo either.
  void EnterChild(uint8_t class_id, Ref<RkPersistObject>& child);
  void LeaveChild() { --depth_; }

  template <class T>
  void EnterChild(Ref<T>& child) {
    Ref<RkPersistObject> object = child;
    EnterChild(T::kClassID, object);
    child = Ref<T>(&InstanceAs<T>(*object));
  }

 private:
  size_t Remaining() const override;

  Ref<IRkStreamWriter> writer_;
  Ref<IRkStreamReader> reader_;
  RkPersistObjectByAction* root_ = nullptr;
  int depth_ = 0;
};

}  // namespace rkdb
