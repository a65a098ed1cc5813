#pragma once

#include <cstdint>
#include <utility>

#include "frame/log.h"
#include "platform/bytes.h"
#include "storage/pages/page_storage.h"

namespace rkdb {

inline constexpr bool kForReading = false;
inline constexpr bool kForWriting = true;

// Keeps one page locked while it lives. Unlocking can fail, in a write-back: `Release` raises that,
// while the destructor logs it. Either way the storage keeps the unwritten page pending.
class LockedPage {
 public:
  LockedPage(IRkPageStorage& storage, int32_t index, bool for_write)
      : storage_(&storage), index_(index), bytes_(storage.LockPage(index, for_write)) {}
  LockedPage(LockedPage&& other) noexcept
      : storage_(std::exchange(other.storage_, nullptr)),
        index_(other.index_),
        bytes_(other.bytes_) {}
  ~LockedPage() {
    if (storage_) RunOrLog("Unlocking a page", [this] { Release(); });
  }

  ByteSpan bytes() const { return bytes_; }

  void Release() { std::exchange(storage_, nullptr)->UnLockPage(index_); }

  // Leaves the page locked for a later `UnLockPage`.
  void Keep() noexcept { storage_ = nullptr; }

 private:
  IRkPageStorage* storage_;
  int32_t index_;
  ByteSpan bytes_;
};

}  // namespace rkdb
