/*
 * Stores a context as a list of references to its objects, held in the virtual file
 * `object_list_`. Loading opens that file and resolves its references into objects; saving and
 * copying write a list again from the objects that are present. The file must be opened by
 * `DoLoad` before a save or delete uses it, and `DoRelease` lets it go after the objects.
 */
#include "fulltext/engine/contexts/complex_context.h"

#include <algorithm>

#include "fulltext/engine/objects/object_list.h"
#include "platform/cast.h"
#include "storage/packets/copy_limit.h"
#include "storage/packets/packet_access.h"
#include "storage/temporary_storage.h"

namespace rkdb {

// Skips empty slots. The pointers own nothing, so they must not outlive the references in
// `Objects()`.
std::vector<TQelObject*> TComplexContextA::PresentObjects() const {
  std::vector<TQelObject*> present;
  for (const Ref<TQelObject>& object : Objects()) {
    if (object) present.push_back(object.Get());
  }
  return present;
}

void TComplexContextA::DoLoad(int32_t id) {
  object_list_ = Own(Container()->NewVirtualFile(id));
  ListedPackets listed;
  for (const TQelObjectRef& reference : ReadObjectList(*object_list_)) {
    listed.Add(reference);
    PutObject(ResolveObjectRef(Containers(), reference));
  }
}

void TComplexContextA::DoSave(int32_t& id) { id = SaveObjectList(*object_list_, PresentObjects()); }

int32_t TComplexContextA::StoreTo(TAbstractPacketContainer& target) {
  // The indexes of a read-only context keep their ranks in the temporary storage.
  int64_t size = RkContainerSize(*Storage()) + RkContainerSize(*RkGetTemporaryPacketStorage(true));
  // An `int`, because a `uint8_t` would wrap from 255 to 0 and the loop would never end.
  for (int number = 1; number <= UINT8_MAX; ++number) {
    const Ref<TAbstractPacketContainer> container = Containers()->GetContainer(number);
    // The context's own container was counted above and is left out here.
    if (container && container != Container()) size += RkContainerSize(*container->Storage());
  }
  // Has to stay in scope until the copy below is done.
  const CopyLimit limit(*target.Storage(), size);
  return StoreObjectListTo(target, PresentObjects());
}

void TComplexContextA::DoDelete(int32_t id) {
  for (TQelObject* object : PresentObjects()) object->Erase();
  // Otherwise the cell would go on naming the erased list; once it is 0, `OpenContextIn` makes a
  // new context.
  if (id != 0) Container()->SetRoot(RootSlot(), 0);
  object_list_->Erase();
}

void TComplexContextA::DoRelease() {
  ReleaseObjects();
  object_list_ = nullptr;
}

bool TComplexContextA::CheckModified() {
  // A change in one object is enough, even when the context's own flag is clear.
  return ModifiedFlag() || std::ranges::any_of(PresentObjects(), &TQelObject::IsModified);
}

Ref<TAbstractBaseV01> TComplexContextV01::GetBase(std::string_view name, uint8_t object_id,
                                                  uint8_t container_no, PObjFieldDescrs fields,
                                                  int32_t expected_size,
                                                  const TQelClass* base_class) {
  // The caller's class wins, then `DefaultBaseClass`, then the plain base.
  if (!base_class) base_class = DefaultBaseClass ? DefaultBaseClass : &kQelClass<TAbstractBaseV01>;
  const Ref<TQelObject> object = GetObject(base_class, object_id, container_no);
  if (!object) return nullptr;
  auto& base = InstanceAs<TAbstractBaseV01>(object);
  // An empty name keeps the one that the base has, whereas the layout is set on every call.
  if (!name.empty()) base.Name = name;
  base.SetLayout(TObjType(fields, expected_size));
  return Ref(&base);
}

}  // namespace rkdb
