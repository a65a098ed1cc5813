/*
 * Keeps one table of factories, indexed by class ID, through which loading code turns a stored ID
 * into an object. Registration fills the slots, and lookups by ID or name read them.
 */
#include "storage/objects/persist_registry.h"

#include <array>
#include <utility>

#include "frame/errors.h"
#include "platform/immortal.h"

namespace rkdb {
namespace {

constinit Immortal<std::array<Ref<IRkPersistFactory>, 256>> persist_factories;

}  // namespace

void RkRegisterPersistFactory(Ref<IRkPersistFactory> factory) {
  const uint8_t class_id = factory->GetClassID();
  // The table has 256 slots, one for each `uint8_t`, so no index needs a range check.
  Ref<IRkPersistFactory>& entry = (*persist_factories)[class_id];
  if (entry) RaiseFmt("RkPersistFactory with ClassID=%d allready registered", class_id);
  entry = std::move(factory);
}

IRkPersistFactory& RkPersistFactoryOf(uint8_t class_id) {
  const Ref<IRkPersistFactory>& factory = (*persist_factories)[class_id];
  if (!factory) RaiseFmt("Invalid ClassID(%d)", class_id);
  return *factory;
}

const RkPersistClass* RkFindPersistClass(std::string_view class_name) {
  // Names are not indexed, so this scans the slots in ID order and skips the vacant ones.
  for (const Ref<IRkPersistFactory>& factory : *persist_factories) {
    if (factory && factory->GetPersistClass().ClassName == class_name) {
      return &factory->GetPersistClass();
    }
  }
  return nullptr;
}

void RkClearPersistFactories() { persist_factories->fill(nullptr); }

}  // namespace rkdb
