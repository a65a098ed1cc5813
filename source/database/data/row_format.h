// Data objects as bytes. There are no tags and no total length: a reader must know the schema.
#pragma once

#include <rkdb/data_objects.h>

#include <string>

#include "database/data/group.h"
#include "platform/bytes.h"

namespace rkdb {

// Any node, the library's or the host's. Null raises.
std::string PackData(const Ref<IRkDBDataObject>& data);

// The same for a group that is to be read back with `schema`. One of another layout is refused.
std::string PackRow(const Ref<IRkDBGroup>& group, RkPersistStructInfo& schema);

// Fills `group` from exactly `bytes`, which nobody has vouched for. Too few raise "Stream read
// error", as does an array count that they cannot hold; too many raise too.
void UnpackGroup(ByteView bytes, RkDBGroupImpl& group);

// Takes one value off the front of `source`.
void UnpackValue(ByteCursor& source, RkDBValueImpl& value);

}  // namespace rkdb
