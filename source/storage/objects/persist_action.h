// Objects that list their stored members once, and the actions that turn that list into loading,
// saving, deleting, releasing and copying.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bytes.h"
#include "platform/cast.h"
#include "storage/objects/persist_object.h"

namespace rkdb {

enum RkPersistActionKind : uint8_t { paLoad, paSave, paDelete, paRelease, paCopyTo };

// No tree of stored objects is deeper: DBQL cannot nest its groups this far.
inline constexpr int kMaxPersistNesting = 1024;

// What is done to each member. An action serves one operation and lives on its caller's stack.
class RkPersistAction {
 public:
  RkPersistAction() = default;
  RkPersistAction(const RkPersistAction&) = delete;
  RkPersistAction& operator=(const RkPersistAction&) = delete;
  virtual ~RkPersistAction() = default;

  // True while loading an object that has no start packet.
  virtual bool IsEmpty() const { return false; }

  virtual RkPersistActionKind Kind() const = 0;

  // The container that a copy goes to; null for every other kind.
  virtual Ref<IRkPacketStorage> TargetStorage() const { return nullptr; }

  // Raw bytes. What a start packet is too short to supply keeps its old content.
  virtual void PersistData(ByteSpan buffer, bool zero_if_empty) = 0;

  virtual void PersistString(std::string& text) = 0;

  // A child of the given class. Returns its ID as stored or read; 0 for delete and release.
  virtual int32_t PersistChild(uint8_t class_id, Ref<RkPersistObject>& child) = 0;

  // A number, an enumeration or a `Guid`, as its little-endian bytes.
  template <class T>
  void PersistValue(T& value) {
    PersistData(BytesOf(value), false);
  }

  // One byte: 1 for true.
  void PersistValue(bool& flag);

  // A child that is held by its class. A loaded one of another class raises `InvalidCastError`.
  template <class T>
  int32_t PersistChild(Ref<T>& child, uint8_t class_id = T::kClassID) {
    Ref<RkPersistObject> object = child;
    const int32_t id = PersistChild(class_id, object);
    child = object ? Ref<T>(&InstanceAs<T>(*object)) : nullptr;
    return id;
  }

  // The length of a list whose elements follow, as four bytes. Loading resizes `list`, once it is
  // sure that the remaining bytes can hold that many elements of `least_element_size`.
  template <class List>
  void PersistLength(List& list, size_t least_element_size) {
    list.resize(PersistCount(list.size(), least_element_size));
  }

  // The same for a list that the caller grows: returns `count`, or the length that was loaded.
  size_t PersistCount(size_t count, size_t least_element_size);

 protected:
  // The bytes that a loading action has not read yet.
  virtual size_t Remaining() const { return 0; }
};

// An object whose start packet is its members back to back, in the order of `OnPersistAction`.
class RkPersistObjectByAction : public RkPersistObject {
 public:
  using RkPersistObject::RkPersistObject;

  int32_t StoreInstanceTo(const Ref<IRkPacketStorage>& target) override;

  // Passes each stored member to `action`, those of the base class first.
  virtual void OnPersistAction(RkPersistAction& /*action*/) {}

  // Raises "Stored size too large" now if the next save of this object's own start packet would.
  // Only for classes whose `OnPersistAction` writes nothing by itself when saving.
  void CheckStoredSize();

 protected:
  void DoLoad(int32_t id) override;
  void DoSave(int32_t& id) override;
  void DoDelete(int32_t id) override;
  void DoRelease() override;
};

}  // namespace rkdb
