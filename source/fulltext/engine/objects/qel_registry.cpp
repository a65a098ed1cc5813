/*
 * Keeps a table from one-byte class ids to class descriptors, and turns objects into eight-byte
 * references and back. Storing runs from a live object through `MakeObjectRef` to `Pack`. Loading
 * runs through `Unpack` to `ResolveObjectRef`, which finds the class in the table and has its
 * `Create` open the object, so a class must be registered before a reference to it is resolved.
 */
#include "fulltext/engine/objects/qel_registry.h"

#include <array>

#include "frame/errors.h"

namespace rkdb {
namespace {

constinit std::array<const TQelClass*, 256> qel_classes{};

constexpr int kClassShift = 32;
constexpr int kObjectIdShift = 40;
constexpr int kContainerShift = 48;

}  // namespace

void RegisterQelClass(const TQelClass& qel_class) {
  const TQelClass*& entry = qel_classes[qel_class.qelClassID];
  // Descriptors are compared by address, so registering the same class again is harmless.
  if (entry && entry != &qel_class) {
    throw Exception(
        Format("qelClassID %d allready assigned to %s", qel_class.qelClassID, entry->ClassName));
  }
  entry = &qel_class;
}

uint64_t TQelObjectRef::Pack() const {
  // The cast to unsigned keeps a negative ID from spreading its sign over the upper bytes. ID 5 of
  // class 52, object 1, container 2 gives 0x0002013400000005.
  return static_cast<uint32_t>(ID) | uint64_t{qelClassID} << kClassShift |
         uint64_t{ObjectId} << kObjectIdShift | uint64_t{ContainerNo} << kContainerShift;
}

TQelObjectRef TQelObjectRef::Unpack(uint64_t stored) {
  return {static_cast<int32_t>(stored), static_cast<uint8_t>(stored >> kClassShift),
          static_cast<uint8_t>(stored >> kObjectIdShift),
          static_cast<uint8_t>(stored >> kContainerShift)};
}

TQelObjectRef MakeObjectRef(TQelObject& object) {
  return MakeObjectRefIn(object, object.Container()->Number(), object.Save());
}

TQelObjectRef MakeObjectRefIn(const TQelObject& object, uint8_t container_no, int32_t id) {
  return {id, object.qelClassID(), object.ObjectId(), container_no};
}

Ref<TQelObject> ResolveObjectRef(const Ref<TContainerTable>& containers, const TQelObjectRef& ref) {
  const TQelClass* qel_class = qel_classes[ref.qelClassID];
  RaiseFmtIf(!qel_class, "Unknown qelClassID: %d", ref.qelClassID);
  const auto container = containers ? containers->GetContainer(ref.ContainerNo) : nullptr;
  RaiseFmtIf(!container, "Container is not open: %d", ref.ContainerNo);
  return qel_class->Create(ref.ObjectId, container, ref.ID);
}

}  // namespace rkdb
