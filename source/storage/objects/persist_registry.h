// The registry that re-creates stored objects by class id. It changes only at load and unload.
#pragma once

#include <rkdb/object.h>

#include <cstdint>
#include <string_view>

#include "storage/objects/persist_object.h"

namespace rkdb {

// A stored class as a value.
struct RkPersistClass {
  uint8_t ClassID;
  std::string_view ClassName;
  Ref<RkPersistObject> (*Create)(const Ref<IRkPacketStorage>& storage, int32_t id);
};

template <class T>
Ref<RkPersistObject> CreatePersistObject(const Ref<IRkPacketStorage>& storage, int32_t id) {
  return MakeRef<T>(storage, id);
}

// `T` has the constants `kClassID` and `kClassName`, and a constructor from a container and an ID.
template <class T>
inline constexpr RkPersistClass kPersistClass{T::kClassID, T::kClassName, CreatePersistObject<T>};

// Opens the stored objects of one class, which the registry finds by its id.
class IRkPersistFactory : public virtual IInterface {
 public:
  virtual uint8_t GetClassID() = 0;
  virtual Ref<RkPersistObject> CreateObject(const Ref<IRkPacketStorage>& storage, int32_t id) = 0;
  virtual const RkPersistClass& GetPersistClass() = 0;
};

// The factory of one `RkPersistClass`.
class RkPersistFactory final : public Implements<IRkPersistFactory> {
 public:
  explicit RkPersistFactory(const RkPersistClass& persist_class) : persist_class_(persist_class) {}

  uint8_t GetClassID() override { return persist_class_.ClassID; }
  Ref<RkPersistObject> CreateObject(const Ref<IRkPacketStorage>& storage, int32_t id) override {
    return persist_class_.Create(storage, id);
  }
  const RkPersistClass& GetPersistClass() override { return persist_class_; }

 private:
  const RkPersistClass& persist_class_;
};

// Raises when the class id is taken.
void RkRegisterPersistFactory(Ref<IRkPersistFactory> factory);

template <class... Classes>
void RkRegisterPersistClasses() {
  (RkRegisterPersistFactory(MakeRef<RkPersistFactory>(kPersistClass<Classes>)), ...);
}

// Raises when no class has that id.
IRkPersistFactory& RkPersistFactoryOf(uint8_t class_id);

// The registered class with exactly that name; null when there is none.
const RkPersistClass* RkFindPersistClass(std::string_view class_name);

void RkClearPersistFactories();

}  // namespace rkdb
