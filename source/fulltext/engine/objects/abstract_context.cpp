#include "fulltext/engine/objects/abstract_context.h"

#include <utility>

#include "frame/errors.h"
#include "frame/log.h"
#include "fulltext/engine/qel_lock.h"

namespace rkdb {

TAbstractComplexContext::TAbstractComplexContext(uint8_t object_id,
                                                 Ref<TAbstractPacketContainer> container,
                                                 int32_t id, uint8_t root_slot)
    : TQelObject(object_id, std::move(container), id),
      root_slot_(root_slot),
      containers_(Container()->Table() ? Container()->Table() : MakeRef<TContainerTable>()) {}

void TAbstractComplexContext::AfterConstruction() {
  TQelObject::AfterConstruction();
  OpenContext();
}

void TAbstractComplexContext::BeforeDestruction() noexcept {
  if (!IsReadOnly()) RunOrLog(ClassName(), [this] { SaveContext(); });
  TQelObject::BeforeDestruction();
}

std::string TAbstractComplexContext::GetContSignature() const {
  RaiseMsg("TAbstractComplexContext.GetContSignature not overrided");
}

// A container that is not committed loses the pages it has added when it is next opened, and the
// objects in them would be gone while the root cell still names them.
void TAbstractComplexContext::SaveContext() {
  const QelLock lock;
  Container()->SetRoot(root_slot_, Save());
  for (int number = 1; number <= UINT8_MAX; ++number) {
    const Ref<TAbstractPacketContainer> other = containers_->GetContainer(number);
    if (other && other != Container()) other->Storage()->Commit();
  }
  Storage()->Commit();
}

Ref<TQelObject> TAbstractComplexContext::GetObject(const TQelClass* qel_class, uint8_t object_id,
                                                   uint8_t container_no) {
  const Ref<TQelObject>& object = objects_[object_id];
  if (!qel_class) return object;
  if (!object && !IsReadOnly()) {
    Ref<TQelObject> made = qel_class->Create(object_id, containers_->GetContainer(container_no), 0);
    made->MarkModified();
    MarkModified();
    PutObject(std::move(made));
  }
  if (object && !qel_class->Includes(*object)) {
    RaiseFmt("Incompatible classes: %s and %s", object->ClassName(), qel_class->ClassName);
  }
  return object;
}

void TAbstractComplexContext::PutObject(Ref<TQelObject> object) {
  const uint8_t object_id = object->ObjectId();
  objects_[object_id] = Own(std::move(object));
}

void TAbstractComplexContext::KeepOpen(Ref<TAbstractPacketContainer> container) {
  kept_open_.push_back(std::move(container));
}

}  // namespace rkdb
