#pragma once

#include <cstdint>
#include <vector>

#include "fulltext/engine/records/field_descriptor.h"
#include "platform/bytes.h"

namespace rkdb {

// Gathers the values of the fields that have an id, while the two versions of a record are
// unpacked. The values borrow the buffers that were unpacked into.
class ValueCollector {
 public:
  struct Field {
    uint8_t Id;
    uint8_t Type;
    std::vector<ByteView> OldValues{};
    std::vector<ByteView> NewValues{};
  };

  // The callbacks for `Unpack`. They raise when fields of a record share an id.
  TObjFieldCallback CollectOld() { return CollectInto(&Field::OldValues); }
  TObjFieldCallback CollectNew() { return CollectInto(&Field::NewValues); }

  // The fields that have a value, in the order in which they came.
  const std::vector<Field>& Fields() const { return fields_; }

  // Null when the field has no value.
  const Field* Find(uint8_t id) const;

 private:
  TObjFieldCallback CollectInto(std::vector<ByteView> Field::*list);
  Field& FieldFor(const TObjFieldDescr& descr);

  std::vector<Field> fields_;
};

}  // namespace rkdb
