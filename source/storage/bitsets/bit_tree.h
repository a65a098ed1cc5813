// Opening, saving, deleting and counting a tree, and its single bits. Bit numbers are taken modulo
// 2^30; a page number is a bit number divided by 32768.
#pragma once

#include <cstdint>
#include <span>

#include "storage/bitsets/bit_nodes.h"

namespace rkdb {

inline constexpr int32_t kNoPage = -1;

// Fills a new tree from its root ID. Reads the top node at most.
void RkOpenBitTree(RkBitTopNode& tree, int32_t root_id);

// The save step: writes what has changed, pages before nodes, and returns the root ID. A tree that
// has not changed writes nothing. After a failure it can be repeated.
int32_t RkReopenBitTree(RkBitTopNode& tree);

// Deletes every packet and leaves the tree empty.
void RkDeleteBitTree(RkBitTopNode& tree);

// Gives `tree` the content of `other`, a tree of the same container, and deletes its old one.
void ReplaceBitTree(RkBitTopNode& tree, RkBitTopNode& other);

// Frees the tree's memory; its owner knows it by `saved_id`. Unsaved changes are dropped while none
// has reached the container. Once some have, the stored tree is neither the old nor the new one:
// the transaction is abandoned, and the tree is left readable under `saved_id` if that can be done.
void FreeBitArray(RkBitTopNode& tree, int32_t saved_id) noexcept;

// Reads nothing from the container.
int32_t RkBitTreeCount(RkBitTopNode& tree);

// The slot of the page that holds `bit`. Without `create`, null for an empty page not yet loaded.
RkBitSlot* RkLocateBitPage(RkBitTopNode& tree, int32_t bit, bool create);

// Null when the tree has no such entry.
RkBitPageEntry* FindPageEntry(RkBitTopNode& tree, int32_t page_number);

// The first page from `page_number` on that has a set bit, or `kNoPage`. Loads no page.
int32_t NextTreePage(RkBitTopNode& tree, int32_t page_number);

bool RkGetTreeBit(RkBitTopNode& tree, int32_t bit);

// Returns the bit's old value.
bool RkPutTreeBit(RkBitTopNode& tree, int32_t bit, bool value);

// In order: n sets bit n, and ~n clears it. A run of changes in one page looks that page up once.
void PutTreeBits(RkBitTopNode& tree, std::span<const int32_t> changes);

// The lowest set bit, or `kNoBit`.
int32_t RkFirstTreeBit(RkBitTopNode& tree);

// Clears the lowest set bit and gives it in `bit`; false and `kNoBit` when there is none.
bool RkPopFirstTreeBit(RkBitTopNode& tree, int32_t& bit);

// For changes of whole pages. Each marks what lies above the page dirty and not counted.

// The loaded page, to be changed at once.
RkBitPage& ChangePage(RkBitMidNode& node, int32_t index);

// Makes the page the one that is stored as `id`, and deletes what it was.
void ReplacePage(RkBitMidNode& node, int32_t index, RkBitsID id, int32_t count);

// Deletes the level-1 node at `index`, if there is one, with all its pages.
void DeleteMidNode(RkBitTopNode& tree, int32_t index);

}  // namespace rkdb
