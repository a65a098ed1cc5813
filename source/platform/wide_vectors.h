// Runs a loop on 256-bit vectors where the processor has them, without a second body.
#pragma once

namespace rkdb {

#if defined(__x86_64__)
// All that `loop` calls is compiled into this function, and so for its instruction set.
template <class Loop>
[[gnu::target("avx2"), gnu::flatten]] auto RunWithAvx2(Loop loop) {
  return loop();
}
#endif

template <class Loop>
auto RunWithWideVectors(Loop loop) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return RunWithAvx2(loop);
#endif
  return loop();
}

}  // namespace rkdb
