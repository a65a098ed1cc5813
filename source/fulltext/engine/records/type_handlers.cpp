/*
 * Converts single field elements between their slot in memory and their packed form.
 * `TypeHandlerOf` picks a pair of functions by type code. Numbers are copied byte for byte, and
 * both kinds of string are packed as a length and the characters, without the unused rest of the
 * slot. String lengths are checked against the slot before characters are copied, and everything
 * stored passes through `Put`, which checks the room left.
 */
#include "fulltext/engine/records/type_handlers.h"

#include <algorithm>
#include <string_view>

#include "frame/errors.h"

namespace rkdb {
namespace {

// Both kinds of string need one byte beside their characters.
void CheckFitsSlot(std::string_view activity, const TObjFieldDescr& field, size_t length) {
  // Equality fails too, because of that extra byte: a slot of 11 bytes holds at most 10
  // characters.
  RaiseFmtIf(length >= field.ElemSize, "Error %s field \"%s\": string does not fit %d bytes",
             activity, field.Name, field.ElemSize);
}

size_t Put(const TObjFieldDescr& field, ByteView bytes, ByteSpan room) {
  RaiseFmtIf(bytes.size() > room.size(), "Error storing field \"%s\": packed record is too long",
             field.Name);
  CopyBytes(bytes, room);
  return bytes.size();
}

// The slot decides how much is taken; the layout has set its size from the handler's `Size`.
void LoadNumber(const TObjFieldDescr& /*field*/, ByteCursor& packed, ByteSpan slot) {
  CopyBytes(packed.Take(slot.size()), slot);
}

void LoadShortString(const TObjFieldDescr& field, ByteCursor& packed, ByteSpan slot) {
  const auto length = packed.Read<uint8_t>();
  CheckFitsSlot("loading", field, length);
  CopyBytes(packed.Take(length), slot.subspan(1));
  slot[0] = std::byte{length};
}

size_t StoreShortString(const TObjFieldDescr& field, ByteView slot, ByteSpan room) {
  const size_t length = slot.empty() ? 0 : LoadLE<uint8_t>(slot);
  CheckFitsSlot("storing", field, length);
  // The length byte is copied along with the characters, so "abc" packs into 4 bytes.
  return Put(field, slot.first(1 + length), room);
}

void LoadZeroEnded(const TObjFieldDescr& field, ByteCursor& packed, ByteSpan slot) {
  // The packed form has a two-byte length in front and no zero at the end: "abc" takes 5 bytes.
  const auto length = packed.Read<uint16_t>();
  CheckFitsSlot("loading", field, length);
  CopyBytes(packed.Take(length), slot);
  // The check above leaves at least one byte behind the characters for this zero.
  slot[length] = std::byte{0};
}

size_t StoreZeroEnded(const TObjFieldDescr& field, ByteView slot, ByteSpan room) {
  // In a slot without a zero the search stops at its end, the length equals the slot size, and the
  // check raises.
  auto length = static_cast<uint16_t>(std::ranges::find(slot, std::byte{0}) - slot.begin());
  CheckFitsSlot("storing", field, length);
  const size_t head = Put(field, BytesOf(length), room);
  return head + Put(field, slot.first(length), room.subspan(head));
}

template <class Number>
constexpr TObjTypeHandler kNumberHandler{sizeof(Number), LoadNumber, Put};
constexpr TObjTypeHandler kShortStringHandler{0, LoadShortString, StoreShortString};
constexpr TObjTypeHandler kZeroEndedHandler{0, LoadZeroEnded, StoreZeroEnded};

}  // namespace

const TObjTypeHandler& TypeHandlerOf(uint8_t type) {
  switch (type) {
    case kByteField:
      return kNumberHandler<uint8_t>;
    case kWordField:
      return kNumberHandler<uint16_t>;
    case kIntegerField:
      return kNumberHandler<int32_t>;
    case kInt64Field:
      return kNumberHandler<int64_t>;
    case kShortStringField:
      return kShortStringHandler;
    case kZeroEndedField:
      return kZeroEndedHandler;
    default:
      RaiseMsg("TYPE NOT DEFINED");
  }
}

}  // namespace rkdb
