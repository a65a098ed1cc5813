#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fulltext/engine/objects/qel_object.h"
#include "fulltext/engine/objects/qel_registry.h"

namespace rkdb {

// A whole database of the older engine: up to 256 numbered objects in numbered containers.
// It runs `OpenContext` once it has loaded, and `SaveContext` at its last release.
class TAbstractComplexContext : public TQelObject {
 public:
  // The context uses the table of `container`, or an empty one when that has none. Saving notes
  // its ID in the root cell `root_slot` there.
  TAbstractComplexContext(uint8_t object_id, Ref<TAbstractPacketContainer> container, int32_t id,
                          uint8_t root_slot = 0);

  virtual Ref<TAbstractPacketContainer> OpenContainer(uint8_t number, const std::string& file_name,
                                                      int32_t mode) = 0;

  // The text that names the kind of context.
  virtual std::string GetContSignature() const;
  virtual int32_t ContextVersion() const { return 1; }
  virtual int32_t ContextOption(int32_t /*number*/) const { return 0; }

  // Saves the context, notes it in its root cell and commits every container of its table, its own
  // last.
  virtual void SaveContext();

  // The object of that id, which must be of `qel_class` when one is given. A missing one is made
  // in that container; without a class, or in a read-only context, the result is null.
  Ref<TQelObject> GetObject(const TQelClass* qel_class, uint8_t object_id, uint8_t container_no);

  template <class T>
  Ref<T> GetObject(uint8_t object_id, uint8_t container_no) {
    return Ref<T>(static_cast<T*>(GetObject(&kQelClass<T>, object_id, container_no).Get()));
  }

  uint8_t RootSlot() const { return root_slot_; }
  const Ref<TContainerTable>& Containers() const { return containers_; }

 protected:
  void AfterConstruction() override;
  void BeforeDestruction() noexcept override;

  // Sets up the context's standard objects.
  virtual void OpenContext() = 0;

  // By object id; null where there is none.
  const std::array<Ref<TQelObject>, 256>& Objects() const { return objects_; }

  // Makes `object` the context's own, under its id.
  void PutObject(Ref<TQelObject> object);
  void ReleaseObjects() { objects_.fill(nullptr); }

  // Keeps a container open for as long as the context lives.
  void KeepOpen(Ref<TAbstractPacketContainer> container);

 private:
  uint8_t root_slot_;
  Ref<TContainerTable> containers_;
  std::vector<Ref<TAbstractPacketContainer>> kept_open_;
  std::array<Ref<TQelObject>, 256> objects_;
};

}  // namespace rkdb
