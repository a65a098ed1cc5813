// Changes that go through a tree page by page. A failure leaves them half-made, and so abandons the
// transaction of the tree's container.
#pragma once

#include <rkdb/bit_array.h>

#include <cstdint>

#include "storage/bitsets/bit_nodes.h"

namespace rkdb {

// Gives every number from `from_bit` to `to_bit` inclusive, each taken modulo 2^30, the value.
void RkSetTreeRange(RkBitTopNode& tree, int32_t from_bit, int32_t to_bit, bool value);

// self := self op other. `other` is only read; it may lie in any container, or be `self`.
void RkCombineBitTrees(RkBitTopNode& self, RkBitTopNode& other, RkBitOp op);

}  // namespace rkdb
