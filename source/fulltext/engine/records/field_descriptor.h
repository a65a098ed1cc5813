// How the fields of a record are declared.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/bytes.h"

namespace rkdb {

// The type codes. All others are undefined.
inline constexpr uint8_t kEndOfFields = 0;
inline constexpr uint8_t kByteField = 1;
inline constexpr uint8_t kWordField = 2;
inline constexpr uint8_t kIntegerField = 3;
inline constexpr uint8_t kShortStringField = 6;  // a length byte, then the characters
inline constexpr uint8_t kZeroEndedField = 7;    // the characters, then a zero byte
inline constexpr uint8_t kInt64Field = 8;
inline constexpr uint8_t kNestedField = 25;  // made of the `SubFieldCount` descriptors that follow

// One field. The caller declares it; a layout fills in the rest.
struct TObjFieldDescr {
  uint8_t Type = kEndOfFields;
  std::string Name{};
  uint8_t IndexID = 0;  // the field id by which indexes name it; 0 for none
  uint8_t SubFieldCount = 0;
  uint8_t ArrayCount = 0;  // 0 is taken as 1; strings never form arrays
  uint16_t ElemSize = 0;   // of one element in memory; declared for strings only
  int32_t Offset = 0;      // in the record; for a sub-field, in one element of its parent
  uint16_t Parent = 0;     // for a sub-field, the position of its parent in the list, from 1
};

// A list of fields that ends with one of type `kEndOfFields`.
using PObjFieldDescrs = std::span<TObjFieldDescr>;

// Hears of each element of each field as a record is converted; `element` counts from 1.
using TObjFieldCallback =
    std::function<void(const TObjFieldDescr& field, uint8_t element, ByteView value)>;

}  // namespace rkdb
