// Guards over held packets, and small whole-packet helpers.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "platform/bytes.h"
#include "storage/packets/packet_storage.h"

namespace rkdb {

// Holds one packet while it lives. Letting go can fail, in a write-back: `Release` raises that,
// while the destructor logs it and leaves the page pending for the next commit.
class HeldPacket {
 public:
  HeldPacket(HeldPacket&& other) noexcept
      : storage_(std::exchange(other.storage_, nullptr)), id_(other.id_), bytes_(other.bytes_) {}
  ~HeldPacket() {
    if (storage_) ReleaseOrLog();
  }

  void Release() { std::exchange(storage_, nullptr)->ReleasePacket(id_); }

 protected:
  HeldPacket(IRkPacketStorage& storage, int32_t id, bool for_write)
      : storage_(&storage), id_(id), bytes_(storage.GetPacket(id, for_write)) {}

  ByteSpan held_bytes() const { return bytes_; }

 private:
  void ReleaseOrLog() noexcept;

  IRkPacketStorage* storage_;
  int32_t id_;
  ByteSpan bytes_;
};

// For reading a packet.
class PacketReader : public HeldPacket {
 public:
  PacketReader(IRkPacketStorage& storage, int32_t id) : HeldPacket(storage, id, false) {}

  ByteView bytes() const { return held_bytes(); }
  std::string_view chars() const { return AsChars(bytes()); }
};

// For changing a packet in place.
class PacketWriter : public HeldPacket {
 public:
  PacketWriter(IRkPacketStorage& storage, int32_t id) : HeldPacket(storage, id, true) {}

  ByteSpan bytes() const { return held_bytes(); }
};

std::string RkReadPacketString(IRkPacketStorage& storage, int32_t id);
int32_t RkGetPacketSize(IRkPacketStorage& storage, int32_t id);

// The bytes of all its pages: a bound on whatever a container claims to hold.
int64_t RkContainerSize(IRkPacketStorage& storage);

// Raises unless the container has room for that many packets.
void RkCheckPacketsFit(IRkPacketStorage& storage, int32_t count);

// Runs a change that takes several steps and must be committed whole or not at all. When it is cut
// short by a failure of `storage` or by lack of memory, the storage's uncommitted changes are
// abandoned. Any other exception, such as a refusal or one of the host's, merely passes.
template <class Change>
decltype(auto) RunAtomically(IRkPacketStorage& storage, Change&& change) {
  const uint64_t faults_before = storage.GetFaultCount();
  try {
    return change();
  } catch (const std::bad_alloc&) {
    storage.Abandon();
    throw;
  } catch (...) {
    if (storage.GetFaultCount() != faults_before) storage.Abandon();
    throw;
  }
}

}  // namespace rkdb
