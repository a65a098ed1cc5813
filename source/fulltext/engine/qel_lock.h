// The older engine's lock, which is the global lock under another name.
#pragma once

#include "storage/global_lock.h"

namespace rkdb {

// Holds the lock while it lives: `const QelLock lock;`.
using QelLock = RkGlobalLock;

// Ends a hold that `QelLock::Keep` left standing.
inline void QelUnlock() noexcept { RkLeaveGlobalLock(); }

}  // namespace rkdb
