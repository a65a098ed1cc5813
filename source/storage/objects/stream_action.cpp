/*
 * Passes the members of a whole tree through a single stream, writing when there is a writer and
 * reading otherwise. Children recurse with the same action, so their bytes stand where a start
 * packet would hold an ID.
 */
#include "storage/objects/stream_action.h"

#include "frame/errors.h"
#include "storage/objects/persist_registry.h"

namespace rkdb {

RkPersistAction_to_stream::RkPersistAction_to_stream() : writer_(MakeRef<RkStreamWriter>()) {}

RkPersistAction_to_stream::RkPersistAction_to_stream(RkPersistObjectByAction& root,
                                                     std::string_view data)
    : reader_(MakeRef<RkStreamReader>(data)), root_(&root) {}

void RkPersistAction_to_stream::PersistData(ByteSpan buffer, bool /*zero_if_empty*/) {
  if (writer_) {
    writer_->WriteBuffer(buffer);
  } else {
    reader_->ReadBuffer(buffer);
  }
}

void RkPersistAction_to_stream::PersistString(std::string& text) {
  if (writer_) {
    writer_->WriteString(text);
  } else {
    text = reader_->ReadString();
  }
}

int32_t RkPersistAction_to_stream::PersistChild(uint8_t class_id, Ref<RkPersistObject>& child) {
  EnterChild(class_id, child);
  InstanceAs<RkPersistObjectByAction>(child).OnPersistAction(*this);
  LeaveChild();
  return 0;
}

void RkPersistAction_to_stream::EnterChild(uint8_t class_id, Ref<RkPersistObject>& child) {
  // Checked before the increment: a child may enter at depth 1023, but not at 1024.
  RaiseIf(depth_ == kMaxPersistNesting, "Stored objects are nested too deeply");
  if (reader_) {
    RaiseIf(child != nullptr, "object allready created");
    // The ID 0 makes an empty child, whose members the stream then supplies.
    child = RkPersistFactoryOf(class_id).CreateObject(root_->Storage(), 0);
    child->SetOwner(root_);
  }
  ++depth_;
}

// Needs the reader, which a writing action lacks; `PersistCount` asks only when loading.
size_t RkPersistAction_to_stream::Remaining() const { return reader_->GetStream().Remaining(); }

}  // namespace rkdb
