/*
 * Works out where each field of a record lies in memory, and converts records between that form
 * and the packed one. The constructor runs `LayOut`, which fills in sizes, offsets and parents in
 * the caller's list, and keeps a copy up to the end descriptor. `Pack` and `Unpack` share the walk
 * in `ForEachValue` and differ in what they pass to it, so both follow the same field order. The
 * largest record size is shared by all layouts, under the global lock.
 */
#include "fulltext/engine/records/record_layout.h"

#include <algorithm>
#include <bitset>
#include <limits>
#include <span>
#include <string_view>

#include "frame/errors.h"
#include "fulltext/engine/records/type_handlers.h"
#include "storage/global_lock.h"

namespace rkdb {
namespace {

constexpr size_t kMaxDescriptors = 254;

constinit int32_t max_record_size = 0;

bool IsString(const TObjFieldDescr& field) {
  return field.Type == kShortStringField || field.Type == kZeroEndedField;
}

// The end descriptor must not get a count byte, since its offset serves as the record size.
bool HasCountByte(const TObjFieldDescr& field) {
  return field.ArrayCount > 1 && field.Type != kEndOfFields && !IsString(field);
}

size_t SubFieldCountOf(const TObjFieldDescr& field) {
  return field.Type == kNestedField ? field.SubFieldCount : 0;
}

void CountAtLeastOne(TObjFieldDescr& field) {
  if (field.ArrayCount == 0) field.ArrayCount = 1;
}

// These three return how many bytes of memory the field takes, its count byte aside.

int32_t LayOutPlain(TObjFieldDescr& field) {
  if (IsString(field)) return field.ElemSize;
  field.ElemSize = TypeHandlerOf(field.Type).Size;
  return field.ArrayCount * field.ElemSize;
}

int32_t LayOutNested(PObjFieldDescrs fields, size_t at) {
  TObjFieldDescr& parent = fields[at];
  const size_t last = at + parent.SubFieldCount;
  RaiseIf(last >= kMaxDescriptors, "RECORD TOO BIG");
  int32_t size = 0;
  for (size_t sub = at + 1; sub <= last; ++sub) {
    // The size is compared first, so that `fields[sub]` is not read past the list.
    RaiseIf(sub == fields.size() || fields[sub].Type == kEndOfFields, "RECORD WITHOUT END");
    TObjFieldDescr& field = fields[sub];
    RaiseIf(field.Type == kNestedField, "RECORD IN RECORD !!!");
    CountAtLeastOne(field);
    field.Parent = static_cast<uint16_t>(at + 1);
    field.Offset = size;
    size += LayOutPlain(field);
  }
  // Must come before the cast, which would silently cut a larger size to 16 bits.
  RaiseIf(size > std::numeric_limits<uint16_t>::max(), "RECORD TOO BIG");
  parent.ElemSize = static_cast<uint16_t>(size);
  return parent.ArrayCount * size;
}

int32_t LayOutField(PObjFieldDescrs fields, size_t at) {
  TObjFieldDescr& field = fields[at];
  if (field.Type == kNestedField) return LayOutNested(fields, at);
  RaiseIf(IsString(field) && field.ElemSize == 0, "CHAR FIELD SIZE = 0");
  return LayOutPlain(field);
}

// Returns the list up to and including its end descriptor.
PObjFieldDescrs LayOut(PObjFieldDescrs fields) {
  std::bitset<256> ids;
  int32_t offset = 0;
  const size_t limit = std::min(fields.size(), kMaxDescriptors);
  // Steps over the sub-fields of a nested field, which `LayOutNested` has laid out relative to
  // their parent.
  for (size_t at = 0; at < limit; at += 1 + SubFieldCountOf(fields[at])) {
    TObjFieldDescr& field = fields[at];
    CountAtLeastOne(field);
    // Only plain fields at the top level are checked for a repeated id.
    if (field.Type != kNestedField && field.IndexID != 0) {
      RaiseFmtIf(ids[field.IndexID], "Field with IndexID %d used more then one time",
                 field.IndexID);
      ids.set(field.IndexID);
    }
    // The count byte comes right before the elements, and the offset is that of the first element.
    // An array of three words that begins at 4 has its count at 4, its elements from 5 on, and the
    // next field begins at 11.
    if (HasCountByte(field)) ++offset;
    field.Offset = offset;
    // Tested only after the offset is set, because `RecordSize` reads it from this descriptor.
    if (field.Type == kEndOfFields) return fields.first(at + 1);
    offset += LayOutField(fields, at);
  }
  // Reached when the list, or its first 254 descriptors, has no end descriptor.
  RaiseMsg("TOO MATCH FIELDS");
}

// A count above the declared one would lead the walk into the fields behind the array.
void CheckArrayCount(std::string_view activity, const TObjFieldDescr& field, uint8_t count) {
  RaiseFmtIf(count > field.ArrayCount,
             "Error %s field \"%s\": array count (%d) more than declared (%d)", activity,
             field.Name, count, field.ArrayCount);
}

}  // namespace

TObjType::TObjType(PObjFieldDescrs fields, int32_t expected_size) {
  const PObjFieldDescrs laid_out = LayOut(fields);
  descrs_.assign(laid_out.begin(), laid_out.end());
  RaiseFmtIf(expected_size > 0 && expected_size != RecordSize(),
             "TYPE SIZE INVALID: %d, but not %d", RecordSize(), expected_size);
  // The descriptors belong to this object alone; the lock is for the shared maximum.
  const RkGlobalLock lock;
  max_record_size = std::max(max_record_size, RecordSize());
}

void TObjType::CheckRecordBuffer(ByteView record) const {
  RaiseFmtIf(std::ssize(record) < RecordSize(), "Record buffer has %d bytes, but not %d",
             record.size(), RecordSize());
}

// Calls `count` once per array, before its elements. The callers rely on that: they read or write
// the packed count byte at that very moment.
template <class Count, class Visit>
void TObjType::ForEachValue(Count&& count, Visit&& visit) const {
  for (size_t at = 0; descrs_[at].Type != kEndOfFields; at += 1 + SubFieldCountOf(descrs_[at])) {
    const TObjFieldDescr& field = descrs_[at];
    const auto sub_fields = std::span(descrs_).subspan(at + 1, SubFieldCountOf(field));
    const size_t present = HasCountByte(field) ? count(field) : 1;
    // An array with a count of 0 has no visits, but its count byte is still packed.
    for (size_t index = 0; index < present; ++index) {
      const auto element = static_cast<uint8_t>(index + 1);
      const size_t offset = field.Offset + field.ElemSize * index;
      if (field.Type != kNestedField) visit(field, element, offset);
      // The sub-fields are visited in place of the nested field itself, one whole element after
      // the other. For a field at 10 with elements of 6 bytes, a sub-field at 4 lies at 20 in the
      // second element.
      for (const TObjFieldDescr& sub : sub_fields) visit(sub, element, offset + sub.Offset);
    }
  }
}

void TObjType::Unpack(ByteView packed, ByteSpan record,
                      const TObjFieldCallback& field_callback) const {
  // The offsets used below all lie within `RecordSize`, so this one check covers the whole walk.
  CheckRecordBuffer(record);
  ByteCursor cursor(packed);
  const auto load_count = [&](const TObjFieldDescr& field) {
    const auto count = cursor.Read<uint8_t>();
    // Checked before the count is stored, so a bad one does not get into the record.
    CheckArrayCount("loading", field, count);
    StoreLE<uint8_t>(record, field.Offset - 1, count);
    return count;
  };
  ForEachValue(load_count, [&](const TObjFieldDescr& field, uint8_t element, size_t offset) {
    const ByteSpan slot = record.subspan(offset, field.ElemSize);
    TypeHandlerOf(field.Type).Load(field, cursor, slot);
    if (field_callback) field_callback(field, element, slot);
  });
}

size_t TObjType::Pack(ByteSpan packed, ByteView record,
                      const TObjFieldCallback& field_callback) const {
  CheckRecordBuffer(record);
  size_t size = 0;
  const auto store_count = [&](const TObjFieldDescr& field) {
    const ByteView count = record.subspan(field.Offset - 1, 1);
    CheckArrayCount("storing", field, LoadLE<uint8_t>(count));
    // Goes through the byte handler so that the count, too, is checked against the room left.
    size += TypeHandlerOf(kByteField).Store(field, count, packed.subspan(size));
    return LoadLE<uint8_t>(count);
  };
  ForEachValue(store_count, [&](const TObjFieldDescr& field, uint8_t element, size_t offset) {
    const ByteSpan room = packed.subspan(size);
    const size_t written =
        TypeHandlerOf(field.Type).Store(field, record.subspan(offset, field.ElemSize), room);
    // `room` still begins at this element, as `size` grows only afterwards.
    if (field_callback) field_callback(field, element, room.first(written));
    size += written;
  });
  return size;
}

int32_t ObjTypeMaxRecordSize() {
  const RkGlobalLock lock;
  return max_record_size;
}

}  // namespace rkdb
