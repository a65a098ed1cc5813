/*
 * Keeps 32-bit words in a virtual file, reached through a start packet that also names the lock
 * header. The abstract class loads, saves, copies and erases that pair. On top of it,
 * `UpdateRecord` computes a value through `CountedValues` and hands it to `UpdateValues`, which
 * checks the type before it overwrites the record's word.
 */
#include "fulltext/engine/indexes/integer_cache.h"

namespace rkdb {
namespace {

// Read and written as raw bytes, so the order and size of the fields are the stored format.
struct StartPacket {
  int32_t values = 0;
  int32_t lock_header = 0;
};

}  // namespace

void TAbstractIndexV01::DoLoad(int32_t id) {
  StartPacket packet;
  ReadStartPacket(id, BytesOf(packet));
  values_ = Own(Container()->NewVirtualFile(packet.values));
  LoadLockHeader(packet.lock_header);
}

void TAbstractIndexV01::DoSave(int32_t& id) {
  // Both parts are saved first, because saving yields the IDs that the packet must hold.
  StartPacket packet{values_->Save(), SaveLockHeader()};
  Storage()->UpdatePacket(id, BytesOf(packet));
}

int32_t TAbstractIndexV01::StoreTo(TAbstractPacketContainer& target) {
  StartPacket packet{values_->StoreTo(target), StoreLockHeaderTo(target)};
  return target.Storage()->AddPacket(BytesOf(packet));
}

void TAbstractIndexV01::DoDelete(int32_t id) {
  values_->Erase();
  TAbstractBaseIndex::DoDelete(id);
}

void TAbstractIndexV01::DoRelease() {
  values_ = nullptr;
  TAbstractBaseIndex::DoRelease();
}

bool TAbstractIndexV01::CheckModified() {
  return TAbstractBaseIndex::CheckModified() || values_->IsModified();
}

void TIntCasheV01::CheckUpdateValues(int32_t /*rec*/, uint8_t field_type,
                                     TIndexValues /*old_values*/, TIndexValues new_values) const {
  if (!new_values.empty()) CheckIntegerField(*this, field_type);
}

void TIntCasheV01::CheckUpdateRecord(int32_t /*rec*/, ByteView /*old_record*/,
                                     ByteView /*new_record*/) const {
  CheckCountValAssigned(*this, CountVal);
}

void TIntCasheV01::UpdateValues(int32_t rec, uint8_t field_type, TIndexValues old_values,
                                TIndexValues new_values) {
  CheckUpdateValues(rec, field_type, old_values, new_values);
  // Writing 0 for a missing value also wipes the word that an earlier value left.
  SetValue(rec, new_values.empty() ? 0 : IntegerValue(field_type, new_values.front()));
}

void TIntCasheV01::UpdateRecord(int32_t rec, ByteView /*old_record*/, ByteView new_record) {
  // The old record is not needed, since the word is found by record number and overwritten. An
  // empty new record yields no values, so its word becomes 0.
  const CountedValues counted(*this, CountVal, {.MaxCount = 1, .ValueSize = sizeof(int32_t)},
                              kNewRecord, rec, new_record);
  UpdateValues(rec, kIntegerField, {}, counted.Values());
}

}  // namespace rkdb
