#pragma once

#include <rkdb/object.h>

#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "storage/pages/page_storage.h"

namespace rkdb {

// A container: packets of up to `GetMaxPacketSize` bytes, each named by a positive ID, and 256
// root cells in which its users note the IDs of their top objects. The ID 0 means "no packet".
//
// Every operation holds the global lock, and a held packet keeps it until its release. While
// holding a packet, add and delete none: records move within a page.
//
// Adding, deleting and updating are each all or nothing: one that raises leaves every packet as
// it was.
class IRkPacketStorage : public virtual IRkInterface {
 public:
  virtual Ref<IRkPageStorage> GetPageStorage() = 0;
  virtual int32_t GetMaxPacketSize() = 0;

  // The number of live packets; -1 from a container that keeps no count.
  virtual int32_t GetPacketCount() = 0;

  virtual bool GetReadOnly() = 0;
  virtual int32_t GetRoot(uint8_t index) = 0;
  virtual void SetRoot(uint8_t index, int32_t value) = 0;

  // Stores a copy of `data` and returns its ID.
  virtual int32_t AddPacket(ByteView data) = 0;

  // These three hold and release a packet; the guards of packet_access.h pair them. A packet that
  // its page does not have is empty. The hold is gone even when `ReleasePacket` raises.
  virtual int32_t AllocPacket(int32_t size, ByteSpan& data) = 0;
  virtual ByteSpan GetPacket(int32_t id, bool for_write) = 0;
  virtual void ReleasePacket(int32_t id) = 0;

  // Bytes that start with the packet, only to be prefetched. Empty when they are not known without
  // any work.
  virtual ByteView PeekPacket(int32_t id) noexcept = 0;

  // ID 0 removes nothing, but counts as a change.
  virtual void DeletePacket(int32_t id) = 0;

  // Gives the packet new content: in place when the size stays, else under a new `id`. ID 0 adds a
  // packet; empty data deletes it and sets `id` to 0.
  virtual void UpdatePacket(int32_t& id, ByteView data) = 0;

  // Makes all changes part of the stored state. After a failure they are still pending.
  virtual void Commit() = 0;

  // The number of bytes beyond which the container refuses to grow; see `CopyLimit`.
  virtual void SetSizeLimit(std::optional<int64_t> size) noexcept = 0;

  // How many operations have failed so far, refusals aside; see `RunAtomically`.
  virtual uint64_t GetFaultCount() { return 0; }

  // Declares the uncommitted changes half-made. A container with transactions never commits again,
  // and its `Commit` raises. One without has no earlier state to keep, and carries on; but only a
  // `Commit` closes it again, and released before that, it leaves a file that does not open.
  virtual void Abandon() noexcept {}

  // A container that passed over a damaged part of its file to open tells of it through one of
  // these, once its user knows whether what it holds could be read: the first logs it, and the
  // second, inside a handler, raises the failure again with the damage named.
  virtual void LogDamagePassedOver() noexcept {}
  [[noreturn]] virtual void RaiseWithDamagePassedOver() { throw; }
};

}  // namespace rkdb
