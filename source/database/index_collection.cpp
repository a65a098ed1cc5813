/*
 * Keeps the indexes of a database in one list, stores each as a class ID followed by a child
 * object, and finds them by name. The typed getters share `FindIndex` and then test the kind, so a
 * name that belongs to another kind gives null and a debug message instead of an error. Adding and
 * removing only mark the collection as modified; `Flush`, which also runs on destruction, saves
 * it.
 */
#include "database/index_collection.h"

#include "database/index/bit_index.h"
#include "database/index/hash_index.h"
#include "database/index/string_index.h"
#include "database/index/usual_index.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "storage/objects/persist_registry.h"

namespace rkdb {
namespace {

// A class id and the ID of a start packet.
constexpr size_t kEntrySize = sizeof(uint8_t) + sizeof(int32_t);

// The class ID goes ahead of the child because a load needs it to pick the class to create.
// Changing this order would change the stored format.
void PersistEntry(RkPersistAction& action, Ref<RkIndex>& index) {
  uint8_t class_id = index ? index->ClassID() : 0;
  action.PersistValue(class_id);
  if (action.Kind() == paLoad) {
    const std::string_view class_name = RkPersistFactoryOf(class_id).GetPersistClass().ClassName;
    // Checked before the child is loaded: persistent classes that are no indexes have IDs too, and
    // none of them may enter this list.
    RaiseIf(!RkIndex::FindIndexClass(class_name), "RkTableIndexes: invalid index class");
  }
  action.PersistChild(index, class_id);
}

// Null when `index`, which was looked up as `name`, is null or of another kind.
template <class Kind>
Ref<Kind> IndexOfKind(RkIndex* index, std::string_view name) {
  Kind* found = index ? TryInstanceAs<Kind>(*index) : nullptr;
  if (!found) DebugMessageFmt("%s \"%s\" not found", Kind::kClassName, name);
  return Ref(found);
}

}  // namespace

void RkPersistDatabaseIndexes::OnPersistAction(RkPersistAction& action) {
  action.PersistLength(items_, kEntrySize);
  for (Ref<RkIndex>& index : items_) PersistEntry(action, index);
}

Ref<IRkDBIndex> RkPersistDatabaseIndexes::GetIndex(int32_t index) {
  // In an empty collection the upper bound is -1, so no number passes.
  CheckRange(index, 0, GetCount() - 1);
  return items_[index];
}

Ref<IRkDBBitIndex> RkPersistDatabaseIndexes::GetBitIndex(std::string_view name) {
  return IndexOfKind<RkBitIndex>(FindIndex(name), name);
}

Ref<IRkDBManualBitIndex> RkPersistDatabaseIndexes::GetManualBitIndex(std::string_view name) {
  RkIndex* index = FindIndex(name);
  // Manual indexes share the class `RkBitIndex` with others, so only the access type tells them
  // apart. Any other index is passed on as null and ends in the same message as an unknown name.
  const bool manual = index && index->AccessInfo().AccessType == idx_atManual;
  return IndexOfKind<RkBitIndex>(manual ? index : nullptr, name);
}

Ref<IRkDBUsualIndex> RkPersistDatabaseIndexes::GetUsualIndex(std::string_view name) {
  return IndexOfKind<RkUsualIndex>(FindIndex(name), name);
}

Ref<IRkDBHashIndex> RkPersistDatabaseIndexes::GetHashIndex(std::string_view name) {
  return IndexOfKind<RkHashIndex>(FindIndex(name), name);
}

Ref<IRkDBStringIndex> RkPersistDatabaseIndexes::GetStringIndex(std::string_view name) {
  return IndexOfKind<RkStringIndex>(FindIndex(name), name);
}

RkIndex* RkPersistDatabaseIndexes::FindIndex(std::string_view name) const {
  for (const Ref<RkIndex>& index : items_) {
    if (index->AccessInfo().IndexName == name) return index.Get();
  }
  return nullptr;
}

Ref<RkIndex> RkPersistDatabaseIndexes::AddIndex(const RkIndexClass& index_class,
                                                const RkIndexAccessInfo& access_info) {
  // `FindIndex` stops at the first match, so a second index of the same name could not be reached
  // by it.
  RaiseFmtIf(FindIndex(access_info.IndexName) != nullptr, "Index \"%s\" allready exists",
             access_info.IndexName);
  MarkModified();
  Ref<RkIndex> index = index_class.CreateWithAccess(Storage(), access_info);
  AdoptChild(items_, index);
  return index;
}

void RkPersistDatabaseIndexes::RemoveIndex(const Ref<RkIndex>& index) {
  MarkModified();
  // The caller needs a reference of its own, not one out of `Items()`, because the list's entry is
  // gone by the time `Erase` runs.
  std::erase(items_, index);
  index->Erase();
}

void RkPersistDatabaseIndexes::BeforeDestruction() noexcept {
  // An exception that left this noexcept method would end the process, so a failed save is logged
  // instead.
  RunOrLog(kClassName, [this] { Flush(); });
  RkPersistRoot::BeforeDestruction();
}

}  // namespace rkdb
