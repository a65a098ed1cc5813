// The border between data objects that a host has implemented and the library's own. Whatever
// comes from outside is copied once through its interfaces, so the code behind knows one class.
#pragma once

#include <rkdb/data_objects.h>

#include "database/data/group.h"
#include "frame/errors.h"

namespace rkdb {

// Raises for null.
template <class Node>
Node& Present(const Ref<Node>& node) {
  RaiseIf(!node, "A data object is missing");
  return *node;
}

// The node itself when the library made it, else a copy. Null raises.
Ref<RkDBValueImpl> OwnValue(const Ref<IRkDBValue>& value);
Ref<RkDBArrayImpl> OwnArray(const Ref<IRkDBArray>& array);
Ref<RkDBGroupImpl> OwnGroup(const Ref<IRkDBGroup>& group);

// Gives `target` the content of `source`. Both have the layout of `schema`.
void CopyGroup(IRkDBGroup& source, IRkDBGroup& target, const RkPersistStructInfo& schema);

}  // namespace rkdb
