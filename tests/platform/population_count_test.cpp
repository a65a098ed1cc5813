#include "platform/population_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace rkdb {
namespace {

int32_t CountBitByBit(std::span<const uint64_t> words) {
  int32_t count = 0;
  for (const uint64_t word : words) {
    for (int bit = 0; bit < 64; ++bit) count += static_cast<int32_t>((word >> bit) & 1);
  }
  return count;
}

// Every length around the vector paths' group sizes, at every alignment of a word, with full words
// among them, since those fill the per-byte sums of the wide paths to the brim.
TEST(PopulationCountTest, AgreesWithABitByBitCountForEveryLengthAndAlignment) {
  std::mt19937_64 random(11);
  for (const uint64_t full_share : {0U, 3U, 1U}) {
    std::vector<uint64_t> words(1100);
    for (uint64_t& word : words) word = random() % 4 < full_share ? ~uint64_t{0} : random();
    for (size_t length = 0; length <= 140; ++length) {
      for (size_t offset = 0; offset < 4; ++offset) {
        const std::span<const uint64_t> part(&words[offset], length);
        ASSERT_EQ(PopulationCount(part), CountBitByBit(part)) << length << " from " << offset;
      }
    }
    EXPECT_EQ(PopulationCount(words), CountBitByBit(words));
  }
}

}  // namespace
}  // namespace rkdb
