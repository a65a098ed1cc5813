#include <rkdb/memory.h>
#include <rkdb/object.h>
#include <sys/single_threaded.h>

#include <new>

namespace rkdb {
namespace {

// Returns the new count. Until the process starts a second thread, a plain update is enough.
int32_t AddToCount(std::atomic<int32_t>& count, int32_t step) {
  if (!__libc_single_threaded) return count.fetch_add(step, std::memory_order_acq_rel) + step;
  const int32_t result = count.load(std::memory_order_relaxed) + step;
  count.store(result, std::memory_order_relaxed);
  return result;
}

}  // namespace

void CountedObject::AddRef() noexcept { AddToCount(references_, 1); }

void CountedObject::Release() noexcept {
  if (AddToCount(references_, -1) != 0) return;
  // The hook may take and drop references of its own without ending the object a second time.
  references_.store(1, std::memory_order_relaxed);
  BeforeDestruction();
  delete this;
}

void CountedObject::FinishConstruction() {
  try {
    AfterConstruction();
  } catch (...) {
    delete this;
    throw;
  }
}

void* CountedObject::operator new(size_t size) {
  void* block = GetMemoryManager().GetMem(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void CountedObject::operator delete(void* block) noexcept { GetMemoryManager().FreeMem(block); }

}  // namespace rkdb
