/*
 * Holds one process-wide reference to a packet storage, which can be replaced, fetched or checked
 * for null.
 */
#include "storage/temporary_storage.h"

#include <utility>

#include "frame/errors.h"
#include "platform/immortal.h"

namespace rkdb {
namespace {

constinit Immortal<Ref<IRkPacketStorage>> temporary_packet_storage;

}  // namespace

void RkSetTemporaryPacketStorage(Ref<IRkPacketStorage> storage) {
  *temporary_packet_storage = std::move(storage);
}

const Ref<IRkPacketStorage>& RkGetTemporaryPacketStorage(bool check) {
  if (check) RkCheckTemporaryPacketStorage();
  // The result refers to the shared variable itself, so a later set shows through it.
  return *temporary_packet_storage;
}

void RkCheckTemporaryPacketStorage() {
  RaiseIf(!*temporary_packet_storage, "TemporaryPacketStorage is NULL");
}

}  // namespace rkdb
