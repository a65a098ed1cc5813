#include "storage/packets/packet_access.h"

#include "frame/conversions.h"
#include "frame/log.h"

namespace rkdb {

void HeldPacket::ReleaseOrLog() noexcept {
  RunOrLog("Releasing a packet", [this] { Release(); });
}

std::string RkReadPacketString(IRkPacketStorage& storage, int32_t id) {
  const PacketReader packet(storage, id);
  return std::string(packet.chars());
}

int32_t RkGetPacketSize(IRkPacketStorage& storage, int32_t id) {
  const PacketReader packet(storage, id);
  return Count32(packet.bytes());
}

}  // namespace rkdb
