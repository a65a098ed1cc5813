#include "platform/population_count.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rkdb {
namespace {

// Inlined into each caller, and so compiled for that caller's instruction set.
[[gnu::always_inline]] inline int32_t CountWords(std::span<const uint64_t> words) {
  int64_t count = 0;
#pragma GCC unroll 4
  for (const uint64_t word : words) count += __builtin_popcountll(word);
  return static_cast<int32_t>(count);
}

#if defined(__x86_64__)
[[gnu::target("avx512f,avx512vpopcntdq")]] int32_t CountByVector(std::span<const uint64_t> words) {
  constexpr size_t kLanes = sizeof(__m512i) / sizeof(uint64_t);
  __m512i counts = _mm512_setzero_si512();
  for (; words.size() >= 2 * kLanes; words = words.subspan(2 * kLanes)) {
    counts += _mm512_popcnt_epi64(_mm512_loadu_si512(&words[0])) +
              _mm512_popcnt_epi64(_mm512_loadu_si512(&words[kLanes]));
  }
  int64_t count = CountWords(words);
  for (size_t lane = 0; lane < kLanes; ++lane) count += counts[lane];
  return static_cast<int32_t>(count);
}

[[gnu::target("popcnt")]] int32_t CountByWord(std::span<const uint64_t> words) {
  return CountWords(words);
}
#endif

}  // namespace

// Plain tests and no indirect function: its resolver would run before a sanitizer is ready.
int32_t PopulationCount(std::span<const uint64_t> words) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512vpopcntdq")) return CountByVector(words);
  if (__builtin_cpu_supports("popcnt")) return CountByWord(words);
#endif
  return CountWords(words);
}

}  // namespace rkdb
