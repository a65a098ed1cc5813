#include "fulltext/engine/objects/qel_object.h"

#include "frame/conversions.h"
#include "frame/errors.h"

namespace rkdb {
namespace {

const Ref<IRkPacketStorage>& StorageOf(const Ref<TAbstractPacketContainer>& container) {
  RaiseIf(!container, "The container of the object is not open");
  return container->Storage();
}

}  // namespace

TQelObject::TQelObject(uint8_t object_id, Ref<TAbstractPacketContainer> container, int32_t id)
    : RkPersistObject(StorageOf(container), id),
      object_id_(object_id),
      container_(std::move(container)) {}

uint8_t TQelObject::ClassID() const {
  DebugBreakSafe();
  return kClassID;
}

void TQelObject::Erase() {
  MarkModified();
  Delete();
}

bool TQelObject::IsModified() {
  SetModifiedFlag(ModifiedFlag() || CheckModified());
  return ModifiedFlag();
}

uint8_t TQelObject::qelClassID() const {
  DebugBreakSafe();
  RaiseFmt("qelClassID is not implemented for %s", ClassName());
}

int32_t TQelObject::StoreTo(TAbstractPacketContainer& /*target*/) {
  DebugBreakSafe();
  return 0;
}

void TQelObject::ReadStartPacket(int32_t id, ByteSpan packet) const {
  RaiseIf(container_->ReadPacketZ(id, packet) != Count32(packet), "Incorrect start packet...");
}

void TQelObject::DeleteOwnPacket(int32_t id) {
  if (id != 0) Storage()->DeletePacket(id);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): it ends the reference that it is given.
void QelDiscard(Ref<TQelObject> object) {
  if (!object) return;
  object->Erase();
  object->SetModifiedFlag(false);
}

}  // namespace rkdb
