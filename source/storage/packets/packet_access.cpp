/*
 * Small helpers that hold a packet or the global lock just long enough to copy out one result.
 */
#include "storage/packets/packet_access.h"

#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "storage/global_lock.h"
#include "storage/packets/packet_id.h"

namespace rkdb {

void HeldPacket::ReleaseOrLog() noexcept {
  RunOrLog("Releasing a packet", [this] { Release(); });
}

std::string RkReadPacketString(IRkPacketStorage& storage, int32_t id) {
  // The copy is made while the guard holds the packet; a failure to let go is then logged, not
  // raised.
  const PacketReader packet(storage, id);
  return std::string(packet.chars());
}

int32_t RkGetPacketSize(IRkPacketStorage& storage, int32_t id) {
  const PacketReader packet(storage, id);
  return Count32(packet.bytes());
}

int64_t RkContainerSize(IRkPacketStorage& storage) {
  const RkGlobalLock lock;
  return int64_t{storage.GetPageStorage()->GetPageCount()} * kPageSize;
}

void RkCheckPacketsFit(IRkPacketStorage& storage, int32_t count) {
  // A container of 3 pages passes up to 3 * 2048 = 6144 records.
  RaiseFmtIf(count > RkContainerSize(storage) / kPageSize * kSlotCodes,
             "A directory lists %d records, more than its container can hold", count);
}

}  // namespace rkdb
