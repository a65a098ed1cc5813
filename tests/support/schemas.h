// Schemas and tables without a database around them.
#pragma once

#include <string>
#include <vector>

#include "database/data/schema.h"
#include "database/table/table.h"
#include "storage/temporary_storage.h"

namespace rkdb {

// A name that ends in "[]" makes an array.
struct Column {
  std::string name;
  RkDBValueType type;
  // Read only for columns of type dbtGroup.
  std::vector<Column> nested{};
};

// Calls itself for groups, so they can be nested to any depth.
inline void AddColumns(RkPersistStructInfo& schema, const std::vector<Column>& columns) {
  for (const Column& column : columns) {
    RkDBFieldInfoInternal& field =
        schema.AddField(column.type, column.name.substr(0, column.name.find('[')));
    field.Info.IsArray = column.name.ends_with("[]");
    // Only the name of the target is set. No table called "Other" is made here.
    if (column.type == dbtLink) field.Info.LinkTable = "Other";
    if (column.type == dbtGroup) AddColumns(*field.SubStruct, column.nested);
  }
}

// The default storage is fetched anew for each call that leaves it out.
inline Ref<RkPersistStructInfo> NewSchema(
    const std::vector<Column>& columns,
    const Ref<IRkPacketStorage>& storage = RkGetTemporaryPacketStorage(true)) {
  auto schema = MakeRef<RkPersistStructInfo>(storage, "T");
  AddColumns(*schema, columns);
  return schema;
}

inline Ref<RkPersistTable> NewTable(
    const std::vector<Column>& columns,
    const Ref<IRkPacketStorage>& storage = RkGetTemporaryPacketStorage(true),
    bool compressed = false) {
  // The schema goes into the same storage as the table, and both are named "T".
  return MakeRef<RkPersistTable>(storage, compressed, NewSchema(columns, storage), "T");
}

// Every type, and arrays and groups within one another.
inline std::vector<Column> AllKindsOfColumn() {
  // The groups reach two levels down, to Lat within Geo within Addr, and Sizes is an array inside
  // an array of groups.
  return {{"Byte", dbtByte},
          {"Word", dbtWord},
          {"Integer", dbtInteger},
          {"Int30", dbtInt30},
          {"Int64", dbtInt64},
          {"Double", dbtDouble},
          {"String", dbtString},
          {"Link", dbtLink},
          {"Tags[]", dbtString},
          {"Addr", dbtGroup, {{"Zip", dbtInt30}, {"Geo", dbtGroup, {{"Lat", dbtDouble}}}}},
          {"Items[]", dbtGroup, {{"Name", dbtString}, {"Sizes[]", dbtWord}}},
          {"Last", dbtByte}};
}

}  // namespace rkdb
