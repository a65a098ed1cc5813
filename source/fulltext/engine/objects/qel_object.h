#pragma once

#include <cstdint>
#include <utility>

#include "frame/log.h"
#include "fulltext/engine/objects/container.h"
#include "platform/bytes.h"
#include "storage/objects/persist_object.h"

namespace rkdb {

// The object id of one that has no number within an owner.
inline constexpr uint8_t kNoObjectId = 0;

// A stored object of the older engine: it knows its container and its number within its owner.
//
// Every class is made by `MakeRef<T>(object_id, container, id)`, has `kClassName` and, to be
// stored by reference, `kQelClassID`. It is held by `Ref`: freeing an object is dropping that.
// An object that was never saved then deletes what it has written.
//
// An object takes its parts with `Own`, so that those that outlive it refuse changes. In
// `DoDelete` it erases them and deletes its start packet.
class TQelObject : public RkPersistObject {
 public:
  static constexpr uint8_t kClassID = 255;

  // Opens the object stored under `id`, or an empty one for 0. Raises without a container.
  TQelObject(uint8_t object_id, Ref<TAbstractPacketContainer> container, int32_t id);

  uint8_t ClassID() const final;

  // Removes all that the object has stored. It stays usable, with ID 0, and counts as modified:
  // whoever stored its former ID has to save again.
  void Erase() final;

  bool IsModified() final;

  // The key of the class in the older engine's registry.
  virtual uint8_t qelClassID() const;

  // Copies the object and its parts into `target`, and returns the ID of the copy.
  virtual int32_t StoreTo(TAbstractPacketContainer& target);

  uint8_t ObjectId() const { return object_id_; }
  const Ref<TAbstractPacketContainer>& Container() const { return container_; }

 protected:
  // Whether the object or one of its parts has changes.
  virtual bool CheckModified() { return ModifiedFlag(); }

  // Fills `packet` from a start packet of exactly that size, or with zeros for ID 0.
  void ReadStartPacket(int32_t id, ByteSpan packet) const;

  // Nothing happens for ID 0.
  void DeleteOwnPacket(int32_t id);

  template <class T>
  Ref<T> Own(Ref<T> part) {
    part->SetOwner(this);
    return part;
  }

 private:
  friend void QelDiscard(Ref<TQelObject> object);

  uint8_t object_id_;
  Ref<TAbstractPacketContainer> container_;
};

// Erases an object, if there is one, and lets go of it: `QelDiscard(std::move(index))`.
void QelDiscard(Ref<TQelObject> object);

// The same; a failure is only logged.
template <class T>
void QelDiscardAndNil(Ref<T>& object) noexcept {
  RunOrLog("Discarding an object", [&] { QelDiscard(std::move(object)); });
}

}  // namespace rkdb
