// The older engine's own class registry, and the references by which objects are stored and
// re-created. The registry changes only at load and unload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fulltext/engine/objects/container.h"
#include "fulltext/engine/objects/qel_object.h"
#include "platform/bytes.h"

namespace rkdb {

// A class as a value. Each class has one, `kQelClass<T>`, so addresses tell classes apart.
struct TQelClass {
  uint8_t qelClassID;
  std::string_view ClassName;
  Ref<TQelObject> (*Create)(uint8_t object_id, const Ref<TAbstractPacketContainer>& container,
                            int32_t id);
  bool (*Includes)(const TQelObject& object);  // of this class, or of one derived from it
};

template <class T>
inline constexpr TQelClass kQelClass{
    T::kQelClassID, T::kClassName,
    [](uint8_t object_id, const Ref<TAbstractPacketContainer>& container, int32_t id) {
      return Ref<TQelObject>(MakeRef<T>(object_id, container, id));
    },
    [](const TQelObject& object) { return dynamic_cast<const T*>(&object) != nullptr; }};

// Raises when another class has the same id.
void RegisterQelClass(const TQelClass& qel_class);

template <class... Classes>
void RegisterQelClasses() {
  (RegisterQelClass(kQelClass<Classes>), ...);
}

struct TQelObjectRef {
  static constexpr size_t kStoredSize = 8;

  int32_t ID = 0;
  uint8_t qelClassID = 0;
  uint8_t ObjectId = 0;
  uint8_t ContainerNo = 0;

  // The stored form: the members back to back and a zero byte, as one number.
  uint64_t Pack() const;
  static TQelObjectRef Unpack(uint64_t stored);
};

// Saves the object first.
TQelObjectRef MakeObjectRef(TQelObject& object);

// The reference to a copy of `object` that `StoreTo` has made.
TQelObjectRef MakeObjectRefIn(const TQelObject& object, uint8_t container_no, int32_t id);

// Opens the object. Raises when its class is unknown, or its container is not open in
// `containers`, which may be null.
Ref<TQelObject> ResolveObjectRef(const Ref<TContainerTable>& containers, const TQelObjectRef& ref);

}  // namespace rkdb
