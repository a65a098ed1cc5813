/*
 * Reads malloc's own counters, and keeps their peak by polling from a thread that stops with its
 * HeapMeter.
 */
#include "heap_meter.h"

#include <malloc.h>

#include <chrono>

namespace bench {

size_t HeapInUse() {
  const struct mallinfo2 heap = mallinfo2();
  // Blocks that malloc maps singly are counted apart.
  return heap.uordblks + heap.hblkhd;
}

HeapMeter::HeapMeter()
    : sampler_([this](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
          const size_t in_use = HeapInUse();
          if (in_use > peak_) peak_ = in_use;
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
      }) {}

}  // namespace bench
