#include "storage/packets/safe_container.h"

#include <utility>

#include "frame/log.h"
#include "storage/pages/signed_header.h"

namespace rkdb {

Ref<IRkPacketStorage> RkPacketStorageSafe::CreateNew(Ref<IRkPageStorage> storage,
                                                     std::string_view description) {
  return MakeRef<RkPacketStorageSafe>(MakeRef<RkTransactedPageStorage>(std::move(storage)),
                                      description);
}

Ref<IRkPacketStorage> RkPacketStorageSafe::Open(Ref<IRkPageStorage> storage) {
  return MakeRef<RkPacketStorageSafe>(MakeRef<RkTransactedPageStorage>(std::move(storage)),
                                      std::nullopt);
}

bool RkPacketStorageSafe::IsOwnSignature(IRkPageStorage& storage) {
  return HasSignature(storage, kSignature);
}

RkPacketStorageSafe::RkPacketStorageSafe(const Ref<RkTransactedPageStorage>& transactions,
                                         std::optional<std::string_view> description)
    : RkPacketStorageCont_01(transactions, description), transactions_(*transactions) {}

void RkPacketStorageSafe::AfterConstruction() {
  try {
    RkPacketStorageCont_01::AfterConstruction();
  } catch (...) {
    // Its release would otherwise commit, and trim, a file that could not be opened.
    transactions_.Abandon();
    RaiseWithDamagePassedOver();
  }
}

void RkPacketStorageSafe::BeforeDestruction() noexcept {
  // Given up before any change, as by an open that failed, it has nothing to commit nor to tell of.
  if (transactions_.IsAbandoned() && !transactions_.IsModified()) return;
  try {
    Commit();
  } catch (...) {
    LogCurrentException("Committing a container");
    // Its release would otherwise try again, with a start page that may not have been written.
    Abandon();
  }
}

void RkPacketStorageSafe::Commit() {
  const RkGlobalLock lock;
  transactions_.CheckNotAbandoned();
  RkPacketStorageCont_01::Commit();
}

void RkPacketStorageSafe::Abandon() noexcept {
  const RkGlobalLock lock;
  if (!read_only_) transactions_.Abandon();
}

void RkPacketStorageSafe::LogDamagePassedOver() noexcept {
  LogPassedOver(transactions_.OpenedAt());
}

void RkPacketStorageSafe::RaiseWithDamagePassedOver() { RaiseUnreadable(transactions_.OpenedAt()); }

}  // namespace rkdb
