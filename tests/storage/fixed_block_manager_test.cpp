/*
 * Fills 3000 blocks of each size with their own numbers and reads them back, so that blocks that
 * overlap show up as wrong bytes.
 */
#include "storage/fixed_block_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/expectations.h"

namespace rkdb {
namespace {

TEST(FixedBlockManagerTest, BlocksAreApartAndTheLastFreedComesBackFirst) {
  for (const int32_t size : {4, 13, 1024}) {
    const Ref<IRkFixedBlockManager> manager = RkCreateFixedBlockManager(size);
    std::vector<char*> blocks;
    for (int i = 0; i < 3000; ++i) {
      blocks.push_back(static_cast<char*>(manager->AllocBlock(false)));
      std::memset(blocks.back(), i, size);
    }
    manager->FreeBlock(blocks[7]);
    manager->FreeBlock(blocks[256]);
    // Block 256 was filled with 256 mod 256 = 0, and the loop below expects zeros in it again
    // after it was freed and handed out with true.
    EXPECT_EQ(manager->AllocBlock(true), blocks[256]);
    for (int i = 0; i < 3000; ++i) {
      if (i == 7) continue;
      ASSERT_EQ(std::string(blocks[i], size), std::string(size, static_cast<char>(i))) << i;
    }
  }
  EXPECT_EQ(Raised([] { RkCreateFixedBlockManager(3); }),
            "Range violation, value: 3, range: [4, 1024]");
}

}  // namespace
}  // namespace rkdb
