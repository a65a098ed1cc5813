// The tree of a stored bit array: a top node, up to 128 level-1 nodes below it, and up to 256 pages
// below each of those. Nodes stay in memory once loaded; pages pass through the shared cache.
// Whoever touches a tree, even to destroy it, holds the global lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame/conversions.h"
#include "storage/bitmap/bits_id.h"
#include "storage/bitsets/page_cache.h"
#include "storage/packets/packet_storage.h"

namespace rkdb {

inline constexpr int32_t kMaxTopEntries = 128;
inline constexpr int32_t kMaxMidEntries = 256;

// The count of a node under which bits have changed without being counted.
inline constexpr int32_t kNodeNotCounted = -1;

struct RkBitTopNode;

// A page. `ID` and `Count` describe its stored form, which a dirty slot supersedes.
struct RkBitPageEntry {
  RkBitsID ID = kEmptyBitsID;
  uint16_t Count = 0;
  BitSlotPtr Slot;  // null while the page is not loaded
};

struct RkBitMidNode {
  RkBitTopNode* Top;
  int32_t Index;  // of its entry in `Top`
  bool Dirty = false;
  std::vector<RkBitPageEntry> Entries{};
};

// A level-1 node. One that is dirty or not counted is loaded.
struct RkBitTopEntry {
  int32_t ID = 0;
  int32_t Count = 0;
  std::unique_ptr<RkBitMidNode> Node;  // null while it is not loaded
};

// A tree; a new one is empty. A dirty slot has a dirty node, and that a dirty top. The exception is
// the node of a one-bit root, which has no packet yet and is written only if the tree changes.
struct RkBitTopNode {
  explicit RkBitTopNode(IRkPacketStorage& storage) : Storage(storage) {}
  RkBitTopNode(const RkBitTopNode&) = delete;
  RkBitTopNode& operator=(const RkBitTopNode&) = delete;

  IRkPacketStorage& Storage;
  bool Dirty = false;
  int32_t ID = 0;  // the root ID: 0, this node's packet, or the sign bit and the only member
  int32_t Total = 0;
  std::vector<RkBitTopEntry> Entries;

  int32_t SearchFrom = 0;       // no bit below it is set
  bool PacketsChanged = false;  // since the array last cleared this flag
};

// Reads the node in the packet `top.ID`. Raises when it is damaged.
void LoadTopNode(RkBitTopNode& top);

// The level-1 node at `index`, loaded if need be; null when there is none.
RkBitMidNode* FindMidNode(RkBitTopNode& top, int32_t index);

// The same, but the top grows and an empty node is made as needed.
RkBitMidNode& MakeMidNode(RkBitTopNode& top, int32_t index);

// The entry, to which the node grows as needed.
RkBitPageEntry& MakePageEntry(RkBitMidNode& node, int32_t index);

// The page as it is stored, counted. Raises when it is damaged or has another count than its entry.
void ReadStoredPage(RkBitTopNode& top, const RkBitPageEntry& entry, RkBitPage& page);

// The number of set bits that the page has now.
inline int32_t CountEntryBits(const RkBitPageEntry& entry) {
  return entry.Slot ? CountPageBits(entry.Slot->Page) : entry.Count;
}

// The number of bits under a level-1 node, once the tree is counted.
inline int32_t CountEntryBits(const RkBitTopEntry& entry) { return entry.Count; }

// The number of the node's entries up to the last one with bits; 0 when none has bits. A top node
// must be counted.
template <class Node>
int32_t EntriesWithBits(const Node& node) {
  int32_t count = Count32(node.Entries);
  while (count > 0 && CountEntryBits(node.Entries[count - 1]) == 0) --count;
  return count;
}

// The number of entries in the packet `top.ID`.
int32_t StoredTopEntryCount(RkBitTopNode& top);

// These write a node with the entries that it has, all counted; one without any loses its packet.
// After a failure the node is still dirty.
void StoreMidNode(RkBitMidNode& node);
void StoreTopNode(RkBitTopNode& top);

// `UpdatePacket` for any packet of the tree. An `id` that names no packet counts as 0.
void UpdateTreePacket(RkBitTopNode& top, int32_t& id, ByteView data);

}  // namespace rkdb
