// A tree on its way elsewhere: into another container, or as a byte string. Pages travel in their
// stored form, so a tree that has changes goes through the save step first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bytes.h"
#include "storage/bitsets/bit_nodes.h"

namespace rkdb {

// Returns the root ID of the copy.
int32_t RkCopyBitTree(RkBitTopNode& tree, IRkPacketStorage& target);

// One set has one stream, whatever made it: that of a new array given the same bits.
std::string RkWriteBitTreeStream(RkBitTopNode& tree);

// Replaces the tree's content. All of `stream` is checked before anything is stored.
void RkReadBitTreeStream(RkBitTopNode& tree, ByteView stream);

}  // namespace rkdb
