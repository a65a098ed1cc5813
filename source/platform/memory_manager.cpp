/*
 * Keeps the table of heap routines that `SetMemoryManager` replaces as a whole. The initial table
 * wraps the C library's allocator and counts the blocks that are out; the system table does not
 * count.
 */
#include "platform/memory_manager.h"

#include <atomic>
#include <cstdlib>

namespace rkdb {
namespace {

void* SystemGetMem(size_t size) { return std::malloc(size); }
void* SystemReallocMem(void* block, size_t size) { return std::realloc(block, size); }

int SystemFreeMem(void* block) {
  std::free(block);
  return 0;
}

constexpr TSharedHeapRoutines kSystemRoutines{SystemGetMem, SystemFreeMem, SystemReallocMem};

constinit std::atomic<int64_t> alloc_mem_count = 0;

void* CountingGetMem(size_t size) {
  void* block = SystemGetMem(size);
  if (block) ++alloc_mem_count;
  return block;
}

int CountingFreeMem(void* block) {
  if (block) --alloc_mem_count;
  return SystemFreeMem(block);
}

// A resized block is still one block, so resizing bypasses the count. A first allocation must use
// `GetMem`, since `realloc` of null would go uncounted.
constinit TSharedHeapRoutines memory_manager{CountingGetMem, CountingFreeMem, SystemReallocMem};

}  // namespace

const TSharedHeapRoutines& SystemMemoryManager() noexcept { return kSystemRoutines; }

const TSharedHeapRoutines& GetMemoryManager() noexcept { return memory_manager; }

void SetMemoryManager(const TSharedHeapRoutines& routines) noexcept { memory_manager = routines; }

int64_t AllocMemCount() noexcept { return alloc_mem_count; }

}  // namespace rkdb
