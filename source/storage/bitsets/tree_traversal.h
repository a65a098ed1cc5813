// Walking the set bits of a tree in ascending order.
#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_file.h>

#include <cstdint>
#include <functional>
#include <span>

#include "storage/bitsets/bit_nodes.h"

namespace rkdb {

// What a traversal that counts answers when its callback has stopped it.
inline constexpr int32_t kTraversalStopped = -1;

// Takes a batch of bit numbers, which it may overwrite.
using BitSink = std::function<void(std::span<int32_t> bits)>;

// Hands the set bits to `sink`, a batch for each quarter of each page that has any, and asks
// `callback` after each batch; false when that stopped it. Both may do anything, even to this tree:
// a page is listed as it was when its turn came.
bool LoopBit(RkBitTopNode& tree, const BitSink& sink, const TPercentCallBack& callback);

// Appends the bit numbers as words, and returns the number of words in the file.
int32_t RkBitTreeToDataFile(RkBitTopNode& tree, IRkDataFile& file, bool truncate,
                            const TPercentCallBack& callback);

// For every set bit b, sets in `target` the bit that word b of `map` names. Returns its count.
int32_t RkRemapBitTree(RkBitTopNode& source, RkBitTopNode& target, IRkDataFile& map,
                       const TPercentCallBack& callback);

// Writes the lowest set bits to `buffer`, at most `max_count`; returns how many.
uint16_t GetSomeBits(RkBitTopNode& tree, int32_t* buffer, uint16_t max_count);

}  // namespace rkdb
