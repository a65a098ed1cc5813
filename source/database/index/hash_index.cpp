/*
 * Looks rows up by a 32-bit hash of their packed value, then weeds out false hits by reading the
 * rows. Both posting and lookup take their four keys from StorageKeys, so sets already stored can
 * be used only as long as that mapping and HashKey stay the same.
 */
#include "database/index/hash_index.h"

#include <array>

#include "database/data/row_format.h"
#include "database/index/traversal.h"
#include "frame/log.h"
#include "frame/md5.h"
#include "storage/bitsets/persist_bit_array.h"

namespace rkdb {
namespace {

// The sets of byte i of a hash have the keys from 256 * (i + 1) on.
std::array<int32_t, 4> StorageKeys(std::string_view key) {
  const int32_t hash = RkHashIndex::HashKey(key);
  std::array<int32_t, 4> keys;
  // The four key ranges never overlap: hash 0x01020304 gives 256 + 4 = 260, 512 + 3 = 515, 768 + 2
  // = 770 and 1024 + 1 = 1025. The mask also removes the sign bits that shifting a negative hash
  // brings in.
  for (int32_t i = 0; i < Count32(keys); ++i) keys[i] = 256 * (i + 1) + (hash >> 8 * i & 0xFF);
  return keys;
}

}  // namespace

void RkHashIndex::OnPersistAction(RkPersistAction& action) {
  RkIndex::OnPersistAction(action);
  action.PersistChild(bit_storage_);
}

void RkHashIndex::UpdateRow(int32_t row_id, const Ref<IRkDBDataObject>& old_data,
                            const Ref<IRkDBDataObject>& new_data) {
  const std::string old_key = KeyOfValue(old_data);
  const std::string new_key = KeyOfValue(new_data);
  // Equal keys alone do not prove that nothing changed, because a missing value has a key too, the
  // empty string.
  if (old_data && new_data && old_key == new_key) return;
  if (old_data) PostRow(old_key, row_id, false);
  if (new_data) PostRow(new_key, row_id, true);
}

Ref<IRkBitArray> RkHashIndex::Find(const Ref<IRkDBDataObject>& value) {
  return FindByKey(KeyOfValue(value));
}

std::string RkHashIndex::KeyOfValue(const Ref<IRkDBDataObject>& value) {
  return value ? PackData(value) : std::string();
}

int32_t RkHashIndex::HashKey(std::string_view key) {
  const std::array<uint32_t, 4> words = MD5Words(AsBytes(key));
  return static_cast<int32_t>(words[0] ^ words[1] ^ words[2] ^ words[3]);
}

Ref<IRkBitArray> RkHashIndex::FindByKey(std::string_view key) {
  const Ref<RkIndex> keep_alive(this);
  Ref<IRkBitArray> rows = RkAllocTemporaryBitArray();
  // The first set is merged into the empty result and the other three narrow it; starting with
  // boAnd would leave it empty.
  RkBitOp op = boOr;
  for (const int32_t storage_key : StorageKeys(key)) {
    bit_storage_->ApplyTo(storage_key, rows, op);
    op = boAnd;
  }
  // Different values can share all four bytes, so each candidate's present key is compared.
  ForEachMember(*rows, [&](int32_t row_id) {
    if (GetRowKey(row_id) != key) {
      DebugMessageFmt("Hash collision in row %d", row_id);
      rows->SetBit(row_id, false);
    }
    return true;
  });
  return rows;
}

std::string RkHashIndex::GetRowKey(int32_t row_id) { return KeyOfValue(GetRowData(row_id)); }

void RkHashIndex::PostRow(std::string_view key, int32_t row_id, bool value) {
  for (const int32_t storage_key : StorageKeys(key)) {
    bit_storage_->SetBit(storage_key, row_id, value);
  }
}

}  // namespace rkdb
