// The library's one lock, re-entrant on its thread.
//
// All bit arrays share a page cache that writes into any container from whichever thread evicts a
// page, and all threads share the temporary storage. So every bit-array operation and every path
// into a container holds this lock. The older engine's lock is this one under another name, which
// leaves no order of locks to get wrong.
#pragma once

#include <utility>

namespace rkdb {

// Prefer the guard.
void RkEnterGlobalLock() noexcept;
void RkLeaveGlobalLock() noexcept;

// Holds the lock while it lives: `const RkGlobalLock lock;`.
class [[nodiscard]] RkGlobalLock {
 public:
  RkGlobalLock() noexcept { RkEnterGlobalLock(); }
  RkGlobalLock(RkGlobalLock&& other) noexcept : held_(std::exchange(other.held_, false)) {}
  ~RkGlobalLock() {
    if (held_) RkLeaveGlobalLock();
  }

  // Leaves the lock held, for a later guard to take over with `Adopt`.
  void Keep() noexcept { held_ = false; }
  static RkGlobalLock Adopt() noexcept { return RkGlobalLock(true); }

 private:
  explicit RkGlobalLock(bool held) noexcept : held_(held) {}

  bool held_ = true;
};

}  // namespace rkdb
