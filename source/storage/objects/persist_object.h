#pragma once

#include <rkdb/object.h>

#include <cstdint>
#include <string_view>

#include "storage/packets/packet_storage.h"

namespace rkdb {

enum RkPersistObjectState : uint8_t {
  osStored,  // loaded or saved
  osNew,     // never saved: its last release deletes whatever it has written
  osErased,
};

// Selects the constructor of a new object for writing.
struct CreateNewTag {};
inline constexpr CreateNewTag kCreateNew;

// An object that lives in a container, under the ID of its start packet.
//
// Objects form trees. An owner holds its children by `Ref` and saves them with itself; a child
// knows its owner only to pass changes up. A child that outlives its owner is an orphan: nobody
// would save it, so it and all below it refuse changes.
//
// One thread uses a tree at a time. Loading, saving, erasing and the last release hold the global
// lock. The last release never saves.
class RkPersistObject : public RkObject {
 public:
  // Opens the object stored under `id`, or an empty, unmodified one for 0.
  RkPersistObject(Ref<IRkPacketStorage> storage, int32_t id);

  // An empty object that counts as modified. Raises on a read-only container.
  RkPersistObject(Ref<IRkPacketStorage> storage, CreateNewTag);

  virtual uint8_t ClassID() const = 0;
  virtual std::string_view ClassName() const = 0;

  // Copies the object and all below it into `target`, and returns the ID of the copy.
  virtual int32_t StoreInstanceTo(const Ref<IRkPacketStorage>& target);

  virtual bool IsReadOnly() const;
  virtual bool IsModified() { return modified_; }

  // Removes all that the object has stored; it cannot be changed or saved afterwards.
  virtual void Erase();

  // Stores the object when it has changes, and returns its ID.
  int32_t Save();

  // To be called before each change: raises when it must be refused, else marks this object and
  // its owners.
  void MarkModified();

  void CheckNotErased() const;
  void CheckWritable() const;

  // Null makes the object the root of a tree of its own.
  void SetOwner(RkPersistObject* owner);

  const Ref<IRkPacketStorage>& Storage() const { return storage_; }
  int32_t ID() const { return id_; }
  RkPersistObjectState State() const { return state_; }
  RkPersistObject* Owner() const { return owner_; }

 protected:
  ~RkPersistObject() override;

  void AfterConstruction() override;
  void BeforeDestruction() noexcept override;

  // When `DoLoad` raises, `DoRelease` is not called: members clean up after themselves.
  virtual void DoLoad(int32_t id) = 0;
  virtual void DoSave(int32_t& id) = 0;
  virtual void DoDelete(int32_t id) = 0;
  virtual void DoRelease() = 0;

  // Removes all that the object has stored and forgets its ID, but leaves it usable.
  void Delete();

  void ForgetID() { id_ = 0; }

  // From now on the children, and all below them, refuse changes. Destruction does this too.
  void OrphanChildren();

  // The object's own flag, without the checks and the owners of `MarkModified`.
  bool ModifiedFlag() const { return modified_; }
  void SetModifiedFlag(bool modified) { modified_ = modified; }

 private:
  void CheckNotOrphaned() const;

  Ref<IRkPacketStorage> storage_;
  int32_t id_;
  RkPersistObjectState state_;
  bool modified_ = false;
  bool orphaned_ = false;

  // An owner keeps its living children in a doubly linked list, so that it can orphan those that
  // outlive it. The links change only under the global lock.
  RkPersistObject* owner_ = nullptr;
  RkPersistObject* first_child_ = nullptr;
  RkPersistObject* previous_sibling_ = nullptr;
  RkPersistObject* next_sibling_ = nullptr;
};

}  // namespace rkdb
