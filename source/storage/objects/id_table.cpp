/*
 * Rewrites the nonzero words of a copied table, so that they name items in the target container
 * instead of the source.
 */
#include "storage/objects/id_table.h"

#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {

void RelinkCopiedTable(RkPersistDataFile& table, const Ref<IRkPacketStorage>& target,
                       int32_t copy_id,
                       const std::function<int32_t(int32_t index, int32_t id)>& copy_item) {
  const auto copy = MakeRef<RkPersistDataFile>(target, copy_id);
  table.ForEachNonZeroLong([&](int32_t index, int32_t id) {
    if (copy->GetLong(index) != id) return DebugBreakSafe();
    copy->SetLong(index, copy_item(index, id));
  });
  // The caller already knows the copy as `copy_id`; a start packet that moved would make that ID
  // stale.
  RaiseIf(copy->Save() != copy_id,
          "RkPersistBitStorage.OnPersistAction(paCopyTo) internal error: DataFile StartPacket "
          "changed");
}

}  // namespace rkdb
