/*
 * Sorts the values reported by an unpack into one entry per field ID, each with an old and a new
 * list. Both callbacks go through `CollectInto`, so the two versions of a record meet in the same
 * entry.
 */
#include "fulltext/engine/bases/value_collector.h"

#include <algorithm>

#include "frame/errors.h"

namespace rkdb {

const ValueCollector::Field* ValueCollector::Find(uint8_t id) const {
  const auto field = std::ranges::find(fields_, id, &Field::Id);
  return field == fields_.end() ? nullptr : &*field;
}

// The callback keeps `this`, so the collector must outlive it. Fields with ID 0 are passed over.
TObjFieldCallback ValueCollector::CollectInto(std::vector<ByteView> Field::*list) {
  return [this, list](const TObjFieldDescr& descr, uint8_t element, ByteView value) {
    if (descr.IndexID == 0) return;
    std::vector<ByteView>& values = FieldFor(descr).*list;
    // Elements count from 1 and must come in order: with two values held, the next must be element
    // 3. A second field with the same ID starts again at 1 and is refused.
    RaiseIf(element != values.size() + 1, "НЕ МОЖЕТ ТАКОГО БЫТЬ");
    values.push_back(value);
  };
}

// The reference holds only until another field is added, which may move the entries.
ValueCollector::Field& ValueCollector::FieldFor(const TObjFieldDescr& descr) {
  const auto known = std::ranges::find(fields_, descr.IndexID, &Field::Id);
  if (known == fields_.end()) return fields_.emplace_back(Field{descr.IndexID, descr.Type});
  RaiseFmtIf(known->Type != descr.Type, "Field type changed: old - %d, new - %d", known->Type,
             descr.Type);
  return *known;
}

}  // namespace rkdb
