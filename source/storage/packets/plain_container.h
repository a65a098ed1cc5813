#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/packets/paged_container.h"

namespace rkdb {

// The plain container: a start page with the root cells, then packets placed by first fit.
//
// It changes its pages in place. From the first change until the commit the start page fails its
// checksum, so a file that was left in between does not open again. Nor does one whose change was
// cut short: with no earlier state to go back to, only a later commit may close the start page.
class RkPacketStorageCont_01 : public PagedContainer {
 public:
  static constexpr std::string_view kSignature = "{C914F03C-32E8-4369-BD58-ED1AA21C6C3C}";

  // A new container on an empty, writable storage.
  static Ref<IRkPacketStorage> CreateNew(Ref<IRkPageStorage> storage, std::string_view description);

  // The container on `storage`; an empty storage gets a new one. A failure changes nothing.
  static Ref<IRkPacketStorage> Open(Ref<IRkPageStorage> storage);

  // Whether a storage that has pages holds a container of this class.
  static bool IsOwnSignature(IRkPageStorage& storage);

  // With a description, creates; without, opens.
  RkPacketStorageCont_01(Ref<IRkPageStorage> storage, std::optional<std::string_view> description);

  int32_t GetPacketCount() final;
  int32_t GetRoot(uint8_t index) final;
  void SetRoot(uint8_t index, int32_t value) final;
  void Commit() override;

  // Its release then leaves the start page open, as a process that is killed would.
  void Abandon() noexcept override;

 protected:
  virtual std::string_view GetSignature() const { return kSignature; }

  // Hands every other page over before the start page says that they are whole.
  virtual void FlushBeforeClosing() { page_storage_->Flush(); }

  void AfterConstruction() override;
  void BeforeDestruction() noexcept override;

 private:
  void MarkModified() final;
  void MarkOverwritten() final;
  int32_t LoadUsed(ByteView fill_map, int32_t entry) const final;
  void StoreUsed(ByteSpan fill_map, int32_t entry, int32_t used) const final;
  std::optional<int32_t> ChoosePage(const FillSummary& fill, int32_t need) const final;
  void OnNothingToDelete() const final;

  LockedPage LockStartPage(bool for_write);
  void Format(std::string_view description);
  void LoadStartPage();
  void WriteStartPage();

  const std::optional<std::string> new_description_;
  bool modified_ = false;   // the start page is marked as open for writing
  bool unflushed_ = false;  // some page has changed since the last flush that succeeded
  bool abandoned_ = false;  // a change was cut short since the last commit that succeeded
};

}  // namespace rkdb
