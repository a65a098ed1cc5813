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

// AVX2 has no population count, but a shuffle looks up the counts of 32 half bytes at once: four
// times the bits of a scalar instruction.
[[gnu::target("avx2")]] inline __m256i CountEachByte(__m256i bytes) {
  const __m256i counts = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,  //
                                          0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i low_halves = _mm256_set1_epi8(0x0F);
  return _mm256_add_epi8(_mm256_shuffle_epi8(counts, bytes & low_halves),
                         _mm256_shuffle_epi8(counts, _mm256_srli_epi16(bytes, 4) & low_halves));
}

[[gnu::target("avx2")]] int32_t CountByAvx2(std::span<const uint64_t> words) {
  constexpr size_t kLanes = sizeof(__m256i) / sizeof(uint64_t);
  // The bytes of a group's counts add up to 64 at most, and so are only then widened.
  constexpr size_t kGroup = 8 * kLanes;
  __m256i counts = _mm256_setzero_si256();
  for (; words.size() >= kGroup; words = words.subspan(kGroup)) {
    __m256i group = _mm256_setzero_si256();
#pragma GCC unroll 8
    for (size_t at = 0; at < kGroup; at += kLanes) {
      const auto* vector = reinterpret_cast<const __m256i*>(&words[at]);
      group = _mm256_add_epi8(group, CountEachByte(_mm256_loadu_si256(vector)));
    }
    counts += _mm256_sad_epu8(group, _mm256_setzero_si256());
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
  if (__builtin_cpu_supports("avx2")) return CountByAvx2(words);
  if (__builtin_cpu_supports("popcnt")) return CountByWord(words);
#endif
  return CountWords(words);
}

}  // namespace rkdb
