// The routines through which this module allocates its counted objects and memory streams.
#pragma once

#include <rkdb/memory.h>

#include <cstdint>

namespace rkdb {

// The C library's allocator, in force until another is set.
const TSharedHeapRoutines& SystemMemoryManager() noexcept;

// Only for start-up: a block must go back to the routines that it came from.
void SetMemoryManager(const TSharedHeapRoutines& routines) noexcept;

// The blocks that are out from the manager that the module started with.
int64_t AllocMemCount() noexcept;

}  // namespace rkdb
