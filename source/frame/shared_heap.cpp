/*
 * Gives the modules that start on one thread a common allocator by way of a small named block of
 * shared memory. InitSharedHeap opens the block; the module that created it fills it with pointers
 * to the locked routines here, and one that finds it already there copies the pointers out and
 * installs them. They are plain addresses, of use only within the process.
 */
#include "frame/shared_heap.h"

#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/bytes.h"
#include "platform/format.h"
#include "platform/immortal.h"
#include "platform/memory_manager.h"
#include "platform/process.h"
#include "platform/shared_block.h"

namespace rkdb {
namespace {

constexpr size_t kSharedBlockSize = 1024;
constexpr uint32_t kCurrentThreadHandle = 4294967294;

constinit SharedBlock shared_heap_mapping;
constinit bool shared_heap_owner = false;
constinit Immortal<std::mutex> shared_heap_lock;

[[noreturn]] void ShareMemFatal(std::string_view message) {
  ShowMessageBox("Error", Format("RkShareMem: %s", message));
  Halt();
}

// This and the two routines below take the same lock, so one thread can free or resize a block
// while another allocates.
void* LockedGetMem(size_t size) {
  if (size == 0) {
    BreakIntoDebugger();
    return nullptr;
  }
  const std::lock_guard lock(*shared_heap_lock);
  return SystemMemoryManager().GetMem(size);
}

int LockedFreeMem(void* block) {
  const std::lock_guard lock(*shared_heap_lock);
  const int failure = SystemMemoryManager().FreeMem(block);
  if (failure != 0) BreakIntoDebugger();
  return failure;
}

void* LockedReallocMem(void* block, size_t size) {
  const std::lock_guard lock(*shared_heap_lock);
  return SystemMemoryManager().ReallocMem(block, size);
}

void BecomeOwner(ByteSpan block) {
  // Counted again, because opening the block built a name string since the check in
  // InitSharedHeap.
  if (AllocMemCount() != 0) ShareMemFatal("AllocMemCount <> 0");
  TSharedHeapRoutines routines{LockedGetMem, LockedFreeMem, LockedReallocMem};
  SetMemoryManager(routines);
  CopyBytes(BytesOf(routines), block);
  // Other modules will call the routines in this module's code, so it must not be unloaded before
  // them.
  PinModule();
}

void JoinOwner(ByteView block) {
  TSharedHeapRoutines routines{};
  CopyBytes(block.first(sizeof routines), BytesOf(routines));
  SetMemoryManager(routines);
}

}  // namespace

void InitSharedHeap() {
  // A block allocated before the switch would later be freed by routines that did not allocate it.
  if (AllocMemCount() != 0) {
    ShareMemFatal(
        "Initialization error (AllocMemCount <> 0). \r"
        "RkShareMem (if used) must be the first module in USES section of the project");
  }
  shared_heap_mapping = OpenSharedBlock(GetSharedHeapName(), kSharedBlockSize);
  if (shared_heap_mapping.handle < 0) ShareMemFatal("CreateFileMapping ERROR");
  shared_heap_owner = !shared_heap_mapping.existed;

  // The routines are copied during this call, so the view need not outlast it; the mapping stays
  // open until FinalizeSharedHeap.
  const SharedBlockView view(shared_heap_mapping, kSharedBlockSize);
  if (view.bytes().empty()) ShareMemFatal("MapViewOfFile ERROR");
  if (shared_heap_owner) {
    BecomeOwner(view.bytes());
  } else {
    JoinOwner(view.bytes());
  }
}

void FinalizeSharedHeap() { CloseSharedBlock(shared_heap_mapping); }

bool IsSharedHeapOwner() { return shared_heap_owner; }

std::string GetSharedHeapName() {
  // Modules meet by this exact text, so all must build it alike. The doubled percent sign leaves a
  // literal one: for thread 12 the name ends in "ThreadId-%d12".
  return Format("RkShareMem-Thread-%d-ThreadId-%%d%d", kCurrentThreadHandle, GetCurrentThreadId());
}

}  // namespace rkdb
