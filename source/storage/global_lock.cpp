/*
 * Keeps the process-wide recursive mutex; each enter needs its own leave on the same thread.
 */
#include "storage/global_lock.h"

#include <mutex>

#include "platform/immortal.h"

namespace rkdb {
namespace {

constinit Immortal<std::recursive_mutex> global_lock_section;

}  // namespace

void RkEnterGlobalLock() noexcept { global_lock_section->lock(); }

void RkLeaveGlobalLock() noexcept { global_lock_section->unlock(); }

}  // namespace rkdb
