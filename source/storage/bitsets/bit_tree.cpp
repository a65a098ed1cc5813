/*
 * Implements a set of bit numbers as a tree of pages that are loaded on demand. A bit number
 * splits into a page number and a position, and the page number into a level-1 index and an entry
 * index. Changes mark the page, its node and the top as dirty, and either adjust the counts or
 * mark them as unknown until RkBitTreeCount. RkReopenBitTree writes a dirty tree from the pages
 * upwards and returns its root ID, which for a single bit is the bit itself with the sign bit set.
 * FreeBitArray comes last and deals with packets that were changed but not saved.
 */
#include "storage/bitsets/bit_tree.h"

#include <algorithm>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

constexpr int32_t kSingleBitRoot = INT32_MIN;

RkBitSlot& LoadedSlot(RkBitMidNode& node, int32_t index) {
  const RkBitPageEntry& entry = MakePageEntry(node, index);
  return entry.Slot ? *entry.Slot : LoadAllocBDP(node, index);
}

// Both counts become unknown, and the search start drops to the first bit of the page, as any of
// its bits may now be set. For entry 2 of node 1 that is (256 + 2) * 32768 = 8454144.
void MarkUncounted(RkBitMidNode& node, int32_t index) {
  RkBitTopNode& tree = *node.Top;
  node.Dirty = tree.Dirty = true;
  tree.Entries[node.Index].Count = tree.Total = kNodeNotCounted;
  tree.SearchFrom = std::min(tree.SearchFrom, (node.Index * kMaxMidEntries + index) * kBitPageBits);
}

// Takes the ID by value: the tree has forgotten the packet by now, so that a failure may waste the
// packet but leaves no reference to a deleted one.
void DeleteTreePacket(RkBitTopNode& tree, int32_t id) { UpdateTreePacket(tree, id, {}); }

// Cuts only at the end: an entry's index is part of the bit numbers below it, so a gap in the
// middle has to stay.
template <class Entry>
void CutUnusedEntries(std::vector<Entry>& entries) {
  while (!entries.empty() && entries.back().ID == 0) entries.pop_back();
}

// Writes the level-1 nodes and their pages, and frees them from memory.
void FlushMidNodes(RkBitTopNode& tree) {
  // The nodes are written with their counts, so these must be known first.
  RkBitTreeCount(tree);
  for (RkBitTopEntry& parent : tree.Entries) {
    if (!parent.Node) continue;
    for (RkBitPageEntry& entry : parent.Node->Entries) {
      // Comes before StoreMidNode, which writes the ID that each page has by then.
      if (entry.Slot) RkReleaseBitSlot(*entry.Slot);
    }
    if (parent.Node->Dirty) {
      CutUnusedEntries(parent.Node->Entries);
      StoreMidNode(*parent.Node);
    }
    parent.Node.reset();
  }
}

void ShrinkToSingleBit(RkBitTopNode& tree) {
  const int32_t bit = RkFirstTreeBit(tree);
  // The caller counted exactly one bit, so finding none means that counts and pages disagree.
  RaiseIf(bit == kNoBit, "_FreeBitArray");
  RkBitTopNode single(tree.Storage);
  RkOpenBitTree(single, kSingleBitRoot | bit);
  ReplaceBitTree(tree, single);
}

void SalvageBitTree(RkBitTopNode& tree, int32_t saved_id) {
  if (saved_id > 0) tree.Storage.Abandon();
  // Nothing will ever refer to these packets.
  if (saved_id <= 0 || tree.ID != saved_id) return RkDeleteBitTree(tree);
  // The top packet keeps its ID only if it keeps its size.
  const int32_t stored_entries = StoredTopEntryCount(tree);
  for (int32_t index = stored_entries; index < Count32(tree.Entries); ++index) {
    DeleteMidNode(tree, index);
  }
  // This may also lengthen the vector: with 5 entries stored and 3 in memory, two empty ones are
  // added, so that the packet keeps its size. For the same reason no unused entries are cut before
  // StoreTopNode.
  tree.Entries.resize(stored_entries);
  FlushMidNodes(tree);
  StoreTopNode(tree);
}

}  // namespace

// A positive root is the top node's packet, 0 is the empty tree, and a negative one is a single
// bit. INT32_MIN | 32773, for example, gives position 5 on page 1.
void RkOpenBitTree(RkBitTopNode& tree, int32_t root_id) {
  tree.ID = root_id;
  if (root_id > 0) LoadTopNode(tree);
  if (root_id >= 0) return;
  const int32_t page_number = PageOfBit(root_id);
  ReplacePage(MakeMidNode(tree, page_number / kMaxMidEntries), page_number % kMaxMidEntries,
              SingleBitID(PositionOfBit(root_id)), 1);
  // ReplacePage has marked the tree as dirty, but merely opening it is no change. The node stays
  // dirty, so it is written if the tree changes later.
  tree.Dirty = false;
}

int32_t RkReopenBitTree(RkBitTopNode& tree) {
  if (!tree.Dirty) return tree.ID;
  if (RkBitTreeCount(tree) == 1) {
    ShrinkToSingleBit(tree);
  } else {
    FlushMidNodes(tree);
    // Only after the flush, since a level-1 node left without entries gives up its packet there.
    CutUnusedEntries(tree.Entries);
    StoreTopNode(tree);
  }
  return tree.ID;
}

void RkDeleteBitTree(RkBitTopNode& tree) {
  RunAtomically(tree.Storage, [&tree] {
    for (int32_t index = 0; index < Count32(tree.Entries); ++index) DeleteMidNode(tree, index);
    tree.Entries.clear();
    // Deleting the nodes has left the total unknown and the tree dirty, so both are set anew.
    tree.Total = 0;
    tree.Dirty = false;
    DeleteTreePacket(tree, std::exchange(tree.ID, 0));
  });
}

// Gives the tree the contents of the other and deletes its former packets. The storage reference
// is not swapped, so both trees must use the same storage.
void ReplaceBitTree(RkBitTopNode& tree, RkBitTopNode& other) {
  std::swap(tree.Dirty, other.Dirty);
  std::swap(tree.ID, other.ID);
  std::swap(tree.Total, other.Total);
  std::swap(tree.Entries, other.Entries);
  // The nodes moved along with the entries and still point to their former top.
  for (RkBitTopNode* top : {&tree, &other}) {
    for (RkBitTopEntry& entry : top->Entries) {
      if (entry.Node) entry.Node->Top = top;
    }
  }
  // The old search start was a bound for the old members only.
  tree.SearchFrom = 0;
  tree.PacketsChanged = true;
  RkDeleteBitTree(other);
}

void FreeBitArray(RkBitTopNode& tree, int32_t saved_id) noexcept {
  if (tree.PacketsChanged) {
    RunOrLog("Dropping a changed bit array", [&] { SalvageBitTree(tree, saved_id); });
  }
  // Also reached when the salvage failed, as that is only logged.
  tree.Entries.clear();
}

int32_t RkBitTreeCount(RkBitTopNode& tree) {
  if (tree.Total != kNodeNotCounted) return tree.Total;
  tree.Total = 0;
  for (RkBitTopEntry& parent : tree.Entries) {
    if (parent.Count == kNodeNotCounted) {
      parent.Count = 0;
      // The node can be used unchecked, because an entry that is not counted is always loaded.
      for (const RkBitPageEntry& entry : parent.Node->Entries) {
        parent.Count += CountEntryBits(entry);
      }
    }
    tree.Total += parent.Count;
  }
  return tree.Total;
}

RkBitSlot* RkLocateBitPage(RkBitTopNode& tree, int32_t bit, bool create) {
  const int32_t page_number = PageOfBit(bit);
  const RkBitPageEntry* entry = FindPageEntry(tree, page_number);
  if (entry && entry->Slot) return entry->Slot.get();
  // For a mere lookup, a page without bits is not worth loading or creating.
  if (!create && (!entry || entry->ID == kEmptyBitsID)) return nullptr;
  return &LoadedSlot(MakeMidNode(tree, page_number / kMaxMidEntries), page_number % kMaxMidEntries);
}

// Page 300, for example, is entry 300 - 256 = 44 of node 1. The call may load that node, but never
// the page.
RkBitPageEntry* FindPageEntry(RkBitTopNode& tree, int32_t page_number) {
  RkBitMidNode* node = FindMidNode(tree, page_number / kMaxMidEntries);
  const int32_t index = page_number % kMaxMidEntries;
  return node && index < Count32(node->Entries) ? &node->Entries[index] : nullptr;
}

int32_t NextTreePage(RkBitTopNode& tree, int32_t page_number) {
  int32_t index = page_number % kMaxMidEntries;
  // The starting index applies to the first node only; later nodes are searched from entry 0.
  for (int32_t top = page_number / kMaxMidEntries; top < Count32(tree.Entries); ++top, index = 0) {
    // Skips an empty node without loading it. An unknown count is -1, so such a node is searched.
    if (tree.Entries[top].Count == 0) continue;
    const auto& entries = FindMidNode(tree, top)->Entries;
    for (; index < Count32(entries); ++index) {
      if (CountEntryBits(entries[index]) != 0) return top * kMaxMidEntries + index;
    }
  }
  return kNoPage;
}

bool RkGetTreeBit(RkBitTopNode& tree, int32_t bit) {
  const RkBitSlot* slot = RkLocateBitPage(tree, bit, false);
  return slot && RkGetPageBit(PositionOfBit(bit), slot->Page);
}

// Returns the value that the bit had before. Clearing a bit on a page that does not exist creates
// nothing.
bool RkPutTreeBit(RkBitTopNode& tree, int32_t bit, bool value) {
  RkBitSlot* slot = RkLocateBitPage(tree, bit, value);
  if (!slot || RkPutPageBit(slot->Page, PositionOfBit(bit), value) == value) return value;
  slot->Dirty = slot->Owner->Dirty = tree.Dirty = true;
  for (int32_t* count : {&tree.Entries[slot->Owner->Index].Count, &tree.Total}) {
    // A known count stays exact; an unknown one must keep its mark until the next full count.
    if (*count != kNodeNotCounted) *count += value ? 1 : -1;
  }
  if (value) tree.SearchFrom = std::min(tree.SearchFrom, bit & kBitNumberMask);
  return !value;
}

void PutTreeBits(RkBitTopNode& tree, std::span<const int32_t> changes) {
  int32_t page_number = kNoPage;
  RkBitPage* page = nullptr;
  for (const int32_t change : changes) {
    const int32_t bit = change < 0 ? ~change : change;
    // Changes to the same page in a row share one lookup. They are applied in the order given, so
    // the last change to a bit wins.
    if (PageOfBit(bit) != page_number) {
      page_number = PageOfBit(bit);
      page = &ChangePage(MakeMidNode(tree, page_number / kMaxMidEntries),
                         page_number % kMaxMidEntries);
      // The bits below are put without counting, so the page's own count no longer holds.
      page->Count = kPageNotCounted;
    }
    PutPageBitUncounted(*page, PositionOfBit(bit), change >= 0);
  }
}

int32_t RkFirstTreeBit(RkBitTopNode& tree) {
  const int32_t page_number = NextTreePage(tree, PageOfBit(tree.SearchFrom));
  if (page_number == kNoPage) return kNoBit;
  const int32_t base = page_number * kBitPageBits;
  const RkBitPage& page = RkLocateBitPage(tree, base, true)->Page;
  // Starts within the page if the search start lies there: 40000 on page 1 gives 40000 - 32768 =
  // 7232. If the page found comes later, the difference is negative and the search begins at 0.
  // The result is kept as the new start.
  return tree.SearchFrom = base + FindNextPageBit(std::max(tree.SearchFrom - base, 0), page);
}

bool RkPopFirstTreeBit(RkBitTopNode& tree, int32_t& bit) {
  bit = RkFirstTreeBit(tree);
  // The bit found was set, so clearing it returns true.
  return bit != kNoBit && RkPutTreeBit(tree, bit, false);
}

RkBitPage& ChangePage(RkBitMidNode& node, int32_t index) {
  // Loaded before anything is marked, so a failed load leaves the counts intact.
  RkBitSlot& slot = LoadedSlot(node, index);
  slot.Dirty = true;
  MarkUncounted(node, index);
  return slot.Page;
}

void ReplacePage(RkBitMidNode& node, int32_t index, RkBitsID id, int32_t count) {
  RkBitPageEntry& entry = MakePageEntry(node, index);
  MarkUncounted(node, index);
  // Drops the page in memory together with any unsaved changes, which the new ID replaces.
  entry.Slot.reset();
  entry.Count = static_cast<uint16_t>(count);
  DeleteTreePacket(*node.Top, std::exchange(entry.ID, id));
}

void DeleteMidNode(RkBitTopNode& tree, int32_t index) {
  // The node has to be loaded even for deletion, since only its entries name the packets of its
  // pages.
  RkBitMidNode* node = FindMidNode(tree, index);
  if (!node) return;
  for (int32_t page = 0; page < Count32(node->Entries); ++page) {
    ReplacePage(*node, page, kEmptyBitsID, 0);
  }
  // Leaves an empty entry in place, so later nodes keep their index. The node is freed with the
  // old entry.
  DeleteTreePacket(tree, std::exchange(tree.Entries[index], {}).ID);
}

}  // namespace rkdb
