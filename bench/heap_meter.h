#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace bench {

// The bytes that the process has allocated and not freed.
size_t HeapInUse();

// Samples the heap from a thread of its own while it lives. That slows the work down, so nothing
// is timed under it.
class HeapMeter {
 public:
  HeapMeter();

  // The most that was in use since the last call.
  size_t TakePeak() { return peak_.exchange(0); }

 private:
  std::atomic<size_t> peak_ = 0;
  std::jthread sampler_;
};

}  // namespace bench
