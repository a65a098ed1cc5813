// One element of each field type, between its slot in memory and its packed form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fulltext/engine/records/field_descriptor.h"
#include "platform/bytes.h"

namespace rkdb {

// Both operations raise when a string does not fit `slot`.
struct TObjTypeHandler {
  // Of one element in memory; 0 when the field declares it.
  uint16_t Size;

  // Takes one packed element off `packed`, and raises when that ends early.
  void (*Load)(const TObjFieldDescr& field, ByteCursor& packed, ByteSpan slot);

  // Writes the packed element to the front of `room` and returns its size; raises without room.
  size_t (*Store)(const TObjFieldDescr& field, ByteView slot, ByteSpan room);
};

// Raises for an undefined type, and for the two that a layout handles itself.
const TObjTypeHandler& TypeHandlerOf(uint8_t type);

}  // namespace rkdb
