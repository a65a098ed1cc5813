// A row in memory: a tree of groups, arrays and values that follows the table's schema. Changing
// the tree stores nothing; `IRkDBTable::Insert` and `Update` do. One thread uses a tree at a time.
#pragma once

#include <rkdb/object.h>
#include <rkdb/schema.h>
#include <rkdb/variant.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rkdb {

class IRkDBArray;
class IRkDBGroup;
class IRkDBValue;

enum RkDBDataKind : uint8_t { dkValue, dkArray, dkGroup };

// A node of the tree: a value, an array or a group.
class IRkDBDataObject : public IRkDBInterface {
 public:
  // Which of the three casts below succeeds; the other two raise.
  virtual RkDBDataKind GetKind() = 0;
  virtual Ref<IRkDBValue> AsValue() = 0;
  virtual Ref<IRkDBGroup> AsGroup() = 0;
  virtual Ref<IRkDBArray> AsArray() = 0;
};

// A leaf of the tree: a field, or an element of an array, that holds one value.
class IRkDBValue : public IRkDBDataObject {
 public:
  // The field's type; `dbtInteger` for a link.
  virtual RkDBValueType GetValueType() = 0;

  // The value; 0 or the empty string until one is set.
  virtual Variant GetValue() = 0;

  // Converts `value` to the field's type and cuts it to the field's width. When it cannot be
  // converted, `ConversionError` is raised and the old value stays.
  virtual void SetValue(const Variant& value) = 0;

  // The value for display; a string stands between apostrophes.
  virtual std::string AsText() = 0;
};

// One child for each field. A getter raises when there is no such field, or when the field is of
// another kind than the one asked for.
class IRkDBGroup : public IRkDBDataObject {
 public:
  // The fields of this group.
  virtual Ref<IRkDBStructInfo> GetStructInfo() = 0;

  // The child of the field at `index`.
  virtual Ref<IRkDBDataObject> GetItem(int32_t index) = 0;
  virtual Ref<IRkDBValue> GetValueItem(int32_t index) = 0;
  virtual Ref<IRkDBArray> GetArrayItem(int32_t index) = 0;
  virtual Ref<IRkDBGroup> GetGroupItem(int32_t index) = 0;

  // The child of the field called `name`.
  virtual Ref<IRkDBDataObject> GetItemByName(std::string_view name) = 0;
  virtual Ref<IRkDBValue> GetValueByName(std::string_view name) = 0;
  virtual Ref<IRkDBArray> GetArrayByName(std::string_view name) = 0;
  virtual Ref<IRkDBGroup> GetGroupByName(std::string_view name) = 0;

  // The group for display: "( Id: 7, Name: 'x' )".
  virtual std::string AsText() = 0;
};

// A list of values or of groups, numbered from 0. An index out of range raises.
class IRkDBArray : public IRkDBDataObject {
 public:
  // The description of the array's field.
  virtual RkDBFieldInfo GetFieldInfo() = 0;

  // The number of elements.
  virtual int32_t GetCount() = 0;

  // Drops elements from the end, or appends fresh ones. A negative count raises.
  virtual void SetCount(int32_t count) = 0;

  // Removes one element; the later ones move down.
  virtual void DeleteItem(int32_t index) = 0;

  // Swaps two elements.
  virtual void ExchangeItems(int32_t index1, int32_t index2) = 0;

  // An element. Raises when the elements are of the other kind.
  virtual Ref<IRkDBValue> GetValueItem(int32_t index) = 0;
  virtual Ref<IRkDBGroup> GetGroupItem(int32_t index) = 0;

  // The array for display: "[ 1, 2 ]".
  virtual std::string AsText() = 0;
};

// A row together with its id.
class IRkDBDocument : public IRkDBInterface {
 public:
  // The row's fields.
  virtual Ref<IRkDBGroup> GetData() = 0;

  // The row id.
  virtual int32_t GetDocID() = 0;

  // The document for display: "DocID: 1, Data: ( Id: 7 )".
  virtual std::string AsText() = 0;
};

}  // namespace rkdb
