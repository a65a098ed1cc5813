/*
 * Checks and decodes the field values that reach an index, and gathers those that a counted index
 * computes through its event. `IntegerValue` does not reject a wrong type, so `CheckIntegerField`
 * has to run before it. `CountedValues` owns the bytes behind its views, so it must outlive their
 * use.
 */
#include "fulltext/engine/indexes/index_values.h"

#include "frame/errors.h"

namespace rkdb {

void RaiseIncorrectFieldType(const TQelObject& index, int32_t field_type) {
  RaiseFmt("Incorrect field type for %s : %d", index.ClassName(), field_type);
}

void CheckIntegerField(const TQelObject& index, uint8_t field_type) {
  if (field_type != kByteField && field_type != kWordField && field_type != kIntegerField) {
    RaiseIncorrectFieldType(index, field_type);
  }
}

int32_t IntegerValue(uint8_t field_type, ByteView value) {
  ByteCursor cursor(value);
  if (field_type == kByteField) return cursor.Read<uint8_t>();
  // Each type but byte and word is read as four signed bytes. FF FF as a word gives 65535, not -1.
  return field_type == kWordField ? cursor.Read<uint16_t>() : cursor.Read<int32_t>();
}

std::string_view ShortStringValue(ByteView value) {
  ByteCursor cursor(value);
  // The length byte comes first: 02 61 62 00 gives "ab".
  return AsChars(cursor.Take(cursor.Read<uint8_t>()));
}

void CheckCountValAssigned(const TQelObject& index, const TCountValEvent& count_val) {
  RaiseFmtIf(!count_val, "CountVal not assigned for index %s", index.ClassName());
}

CountedValues::CountedValues(TQelObject& index, const TCountValEvent& count_val, Shape shape,
                             uint8_t which, int32_t rec, ByteView record) {
  CheckCountValAssigned(index, count_val);
  if (record.empty()) return;
  // Sized once, before the first view is taken: growing `cells_` later would leave the views in
  // `values_` dangling.
  cells_.resize(shape.MaxCount * shape.ValueSize);
  for (size_t i = 0; i < shape.MaxCount; ++i) {
    const ByteSpan cell = ByteSpan(cells_).subspan(i * shape.ValueSize, shape.ValueSize);
    if (!count_val(&index, which, rec, static_cast<uint8_t>(i + 1), record, cell)) break;
    values_.push_back(cell);
  }
}

}  // namespace rkdb
