#pragma once

#include <rkdb/guid.h>
#include <rkdb/object.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rkdb {

enum RkDBValueType : uint8_t {
  dbtByte,     // unsigned, 8 bits
  dbtWord,     // unsigned, 16 bits
  dbtInteger,  // signed, 32 bits
  dbtInt30,    // unsigned, 30 bits, stored in 1, 2 or 4 bytes
  dbtInt64,    // signed, 64 bits
  dbtDouble,
  dbtString,  // any bytes
  dbtLink,    // a row id of another table, held as `dbtInteger`
  dbtGroup,   // nested fields
};

struct RkDBFieldInfo;

// The fields of a table or of a nested group, numbered from 0. Names are case-sensitive.
class IRkDBStructInfo : public virtual IRkInterface {
 public:
  // The table's name, followed by ".Field" for each level of nesting.
  virtual std::string GetName() = 0;

  // The number of fields at this level.
  virtual int32_t GetFieldCount() = 0;

  // The description of a field. Raises when `index` is out of range.
  virtual RkDBFieldInfo GetFieldInfo(int32_t index) = 0;

  // The type of a field, or of its elements. Raises when `index` is out of range.
  virtual RkDBValueType GetFieldType(int32_t index) = 0;

  // Gives the index of the first field called `name`; false and -1 when there is none.
  virtual bool FindField(std::string_view name, int32_t& index) = 0;

  // The index of the first field called `name`. Raises when there is none.
  virtual int32_t FieldIndex(std::string_view name) = 0;
};

// The description of one field.
struct RkDBFieldInfo {
  rkdb::Guid Guid;
  std::string Name;
  RkDBValueType FieldType = dbtByte;  // of the elements, for an array
  bool IsArray = false;               // declared with "[]"
  bool DollarFlag = false;            // declared with "[$]"; kept for the host
  Ref<IRkDBStructInfo> StructInfo;    // the nested fields of a `dbtGroup`
  std::string LinkTable;              // the table that a `dbtLink` points into
};

}  // namespace rkdb
