/*
 * Holds one container on the temporary storage for the whole process, guarded by the engine's
 * lock, and makes temporary bit sets and files in it.
 */
#include "fulltext/engine/objects/temp_container.h"

#include "frame/errors.h"
#include "fulltext/engine/qel_lock.h"
#include "platform/immortal.h"
#include "storage/temporary_storage.h"

namespace rkdb {
namespace {

constinit Immortal<Ref<TAbstractPacketContainer>> temp_container;

}  // namespace

void InitTempContainer() {
  const QelLock lock;
  const Ref<IRkPacketStorage>& storage = RkGetTemporaryPacketStorage(false);
  // Without a temporary storage nothing is made, and a later call can still do it.
  if (*temp_container || !storage) return;
  *temp_container = MakeRef<TAbstractPacketContainer>(uint8_t{0}, nullptr, storage);
}

void FreeTempContainer() {
  const QelLock lock;
  *temp_container = nullptr;
}

Ref<TAbstractPacketContainer> TempContainer() {
  const QelLock lock;
  RaiseIf(!*temp_container, "TmpContainer is NULL");
  // The reference is copied while the lock is held, so the caller keeps the container even if
  // `FreeTempContainer` runs next.
  return *temp_container;
}

Ref<BitID> NewTempBitID() { return TempContainer()->NewBitID(0); }

Ref<VirtualFile> NewTempVirtualFile() { return TempContainer()->NewVirtualFile(0); }

Ref<BitID> TempBitIDFrom(const Ref<IRkBitArray>& bits) {
  if (!bits) return nullptr;
  Ref<BitID> copy = NewTempBitID();
  // The new bit set is empty, so OR with the source yields its copy.
  copy->Bits()->Combine(bits, boOr);
  return copy;
}

Ref<BitID> CopyToTempBitID(const Ref<BitID>& source) {
  return source ? TempBitIDFrom(source->Bits()) : nullptr;
}

}  // namespace rkdb
