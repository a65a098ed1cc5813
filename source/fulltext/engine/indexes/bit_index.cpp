/*
 * Turns a change of a record's integer values into additions to and removals from sets of record
 * numbers. UpdateValues makes codes of the old and new values, each a key with an action, and
 * sends them one of three ways: into a running bulk load, into the journal, or straight to the
 * sets. Journal entries come back through ReplayEntry and join the bulk path. The counted variant
 * computes its values with CountVal and passes them on as integers. Saving and copying write the
 * sets and the lock header first, because the start packet holds their IDs.
 */
#include "fulltext/engine/indexes/bit_index.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "frame/errors.h"
#include "fulltext/engine/indexes/linear_bit_storage.h"
#include "fulltext/engine/useful.h"

namespace rkdb {
namespace {

constexpr size_t kSetsOffset = 0;
constexpr size_t kLockHeaderOffset = 4;
using StartPacket = std::array<std::byte, 8>;

// The two four-byte fields at 0 and 4 cover all eight bytes, so the array needs no clearing first.
StartPacket MakeStartPacket(int32_t sets_id, int32_t lock_header) {
  StartPacket packet;
  StoreLE<int32_t>(packet, kSetsOffset, sets_id);
  StoreLE<int32_t>(packet, kLockHeaderOffset, lock_header);
  return packet;
}

RkIntArray KeysOf(uint8_t field_type, TIndexValues values) {
  CheckRange(Count32(values), 0, kMaxIndexValues);
  RkIntArray keys;
  for (const ByteView value : values) keys.push_back(IntegerValue(field_type, value));
  return keys;
}

// The key of the set that holds a value.
int32_t SetKey(int32_t value) { return value & TBitStorageLinear::kKeyMask; }

}  // namespace

void TBitIndexV01::CheckUpdateValues(int32_t /*rec*/, uint8_t field_type,
                                     TIndexValues /*old_values*/,
                                     TIndexValues /*new_values*/) const {
  CheckIntegerField(*this, field_type);
}

void TBitIndexV01::UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                                TIndexValues new_values) {
  CheckUpdateValues(rec, field_type, old_values, new_values);
  CheckUpdateAllowed(new_values);
  const RkIntArray new_keys = KeysOf(field_type, new_values);
  RkIntArray codes = UpdateCodes(KeysOf(field_type, old_values), new_keys);
  if (BulkLoading()) {
    for (const int32_t code : codes) AddCodeToBulk(code, rec);
  } else if (Deferring()) {
    JournalCodes(rec, codes);
  } else {
    ApplyCodes(rec, std::move(codes), new_keys);
  }
}

// Compares by position, not as sets, so a value that only moved yields both a removal and an
// addition. Old {5, 7} and new {7} give: remove 5, add 7, remove 7. ApplyCodes has to cancel such
// pairs.
RkIntArray TBitIndexV01::UpdateCodes(const RkIntArray& old_keys, const RkIntArray& new_keys) {
  RkIntArray codes;
  for (size_t i = 0; i < std::max(old_keys.size(), new_keys.size()); ++i) {
    const bool had = i < old_keys.size();
    const bool has = i < new_keys.size();
    if (had && has && old_keys[i] == new_keys[i]) continue;
    if (had) codes.push_back(UpdateCode(old_keys[i], kRemoval));
    if (has) codes.push_back(UpdateCode(new_keys[i], kAddition));
  }
  return codes;
}

void TBitIndexV01::ApplyCodes(int32_t rec, RkIntArray codes, const RkIntArray& held_keys) {
  // Sorting brings the codes of one key together, which the grouping loop below relies on.
  QuickSortPtrs(codes, CompareIntegers);
  for (size_t i = 0; i < codes.size();) {
    const int32_t key = KeyOf(codes[i]);
    int32_t actions = 0;
    for (; i < codes.size() && KeyOf(codes[i]) == key; ++i) actions |= ActionOf(codes[i]);
    // The record stays in the set of every value that it still holds.
    const bool held = std::ranges::find(held_keys, SetKey(key), SetKey) != held_keys.end();
    // A key that was only added is set. One with a removal is cleared only if no remaining value
    // needs its set; otherwise the record is in there already and nothing is written. With old {5,
    // 7} and new {7}, key 7 is skipped and key 5 is cleared.
    if (actions == kAddition || !held) SetBit(key, rec, held);
  }
}

// An entry is the record, the number of codes and the codes, four bytes each: three codes take 20
// bytes. ReplayEntry reads the fields in this order.
void TBitIndexV01::JournalCodes(int32_t rec, const RkIntArray& codes) {
  std::string entry;
  AppendLE<int32_t>(entry, rec);
  AppendLE<int32_t>(entry, Count32(codes));
  for (const int32_t code : codes) AppendLE<int32_t>(entry, code);
  AppendToJournal(entry);
}

void TBitIndexV01::ReplayEntry(ByteCursor& journal) {
  const auto rec = journal.Read<int32_t>();
  const auto count = static_cast<uint8_t>(journal.Read<int32_t>());
  for (int i = 0; i < count; ++i) AddCodeToBulk(journal.Read<int32_t>(), rec);
}

// Values that share a set must meet in the sort, where a record's last change to the set counts.
void TBitIndexV01::AddCodeToBulk(int32_t code, int32_t rec) {
  AddToBulk(UpdateCode(SetKey(KeyOf(code)), ActionOf(code)), rec);
}

int32_t TBitIndexV01::StoreTo(TAbstractPacketContainer& target) {
  const int32_t lock_header = StoreLockHeaderTo(target);
  return target.Storage()->AddPacket(MakeStartPacket(Sets().StoreTo(target), lock_header));
}

void TBitIndexV01::DoLoad(int32_t id) {
  StartPacket packet;
  ReadStartPacket(id, packet);
  OpenSets<TBitStorageLinear>(LoadLE<int32_t>(packet, kSetsOffset));
  LoadLockHeader(LoadLE<int32_t>(packet, kLockHeaderOffset));
}

void TBitIndexV01::DoSave(int32_t& id) {
  const int32_t lock_header = SaveLockHeader();
  Storage()->UpdatePacket(id, MakeStartPacket(Sets().Save(), lock_header));
}

void TBitIndCtV01::CheckUpdateRecord(int32_t /*rec*/, ByteView /*old_record*/,
                                     ByteView /*new_record*/) const {
  CheckCountValAssigned(*this, CountVal);
}

void TBitIndCtV01::UpdateRecord(int32_t rec, ByteView old_record, ByteView new_record) {
  // Each value takes four bytes, matching the integer field type under which both lists are passed
  // on.
  constexpr CountedValues::Shape kIntegers{kMaxIndexValues, sizeof(int32_t)};
  const CountedValues old_values(*this, CountVal, kIntegers, kOldRecord, rec, old_record);
  const CountedValues new_values(*this, CountVal, kIntegers, kNewRecord, rec, new_record);
  ChangeValues(rec, kIntegerField, old_values.Values(), new_values.Values());
}

}  // namespace rkdb
