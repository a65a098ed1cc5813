#pragma once

#include <optional>
#include <string_view>

#include "storage/packets/plain_container.h"
#include "storage/pages/transacted_page_storage.h"
#include "storage/pages/transaction_header.h"

namespace rkdb {

// The safe container: the plain one on a transacted page storage, so that after a crash the file
// reopens at its last commit.
class RkPacketStorageSafe final : public RkPacketStorageCont_01 {
 public:
  static constexpr std::string_view kSignature = kTransactedSignature;

  // As for the plain container, with the storage that lies under the transactions.
  static Ref<IRkPacketStorage> CreateNew(Ref<IRkPageStorage> storage, std::string_view description);

  // After passing over a header with a wrong checksum, a failure names both headers.
  static Ref<IRkPacketStorage> Open(Ref<IRkPageStorage> storage);
  static bool IsOwnSignature(IRkPageStorage& storage);

  RkPacketStorageSafe(const Ref<RkTransactedPageStorage>& transactions,
                      std::optional<std::string_view> description);

  void Commit() override;
  void Abandon() noexcept override;

  // Name the header passed over and the one used, if one was passed over.
  void LogDamagePassedOver() noexcept override;
  [[noreturn]] void RaiseWithDamagePassedOver() override;

 private:
  std::string_view GetSignature() const override { return kSignature; }
  void FlushBeforeClosing() override {}  // the commit of the transaction takes all pages at once
  void AfterConstruction() override;
  void BeforeDestruction() noexcept override;

  RkTransactedPageStorage& transactions_;
};

}  // namespace rkdb
