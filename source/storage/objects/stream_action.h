#pragma once

#include <string>
#include <string_view>

#include "frame/stream_io.h"
#include "storage/objects/persist_action.h"

namespace rkdb {

// Turns a whole tree of objects into one byte string, children inline, or rebuilds one from it.
// The caller passes the action to the `OnPersistAction` of the tree's root.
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

 private:
  size_t Remaining() const override;

  Ref<IRkStreamWriter> writer_;
  Ref<IRkStreamReader> reader_;
  RkPersistObjectByAction* root_ = nullptr;
  int depth_ = 0;
};

}  // namespace rkdb
