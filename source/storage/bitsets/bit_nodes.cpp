/*
 * Moves the two node levels of a bit tree between their packets and the entry vectors in memory.
 * ReadEntries checks the layout of either level, and LoadTopNode and ReadPageEntries then check
 * the values. A level-1 node is read when FindMidNode first needs it, and it stays attached to its
 * entry in the top node. Writes go through UpdateTreePacket, which notes in the top that packets
 * have changed. Since storing a level-1 node can change the ID in its parent entry, it has to come
 * before storing the top.
 */
#include "storage/bitsets/bit_nodes.h"

#include <array>
#include <string_view>
#include <utility>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "storage/bitmap/page_codec.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

// A node's packet is the total, the number of entries, and then for each its ID and its count.
constexpr size_t kTotalOffset = 0;
constexpr size_t kEntryCountOffset = 4;
constexpr size_t kEntriesOffset = 6;
constexpr size_t kCountInEntry = 4;

// Four bytes of ID plus the width of the count field: 6 bytes for a page entry, 8 for a level-1
// entry.
template <class Entry>
constexpr size_t kEntrySize = kCountInEntry + sizeof(Entry::Count);

// Room for a full node of either level: 6 + 256 * 6 = 1542 bytes for level 1, against 6 + 128 * 8
// = 1030 for the top.
constexpr size_t kMaxNodeSize = kEntriesOffset + kMaxMidEntries * kEntrySize<RkBitPageEntry>;
static_assert(kMaxNodeSize >= kEntriesOffset + kMaxTopEntries * kEntrySize<RkBitTopEntry>);

constexpr std::string_view kBadTopNode = "ERROR LOADING FBIT: BIP0";
constexpr std::string_view kBadMidNode = "ERROR LOADING FBIT: BIP1";

// The stored total is not read: it follows from the entries.
template <class Entry>
std::vector<Entry> ReadEntries(IRkPacketStorage& storage, int32_t id, size_t max_entries,
                               std::string_view error) {
  const PacketReader packet(storage, id);
  const ByteView bytes = packet.bytes();
  RaiseIf(bytes.size() < kEntriesOffset, error);
  const size_t count = LoadLE<uint16_t>(bytes, kEntryCountOffset);
  // Zero entries is damage too, because WriteEntries never stores an empty node as a packet.
  RaiseIf(count < 1 || count > max_entries, error);
  // The size has to match exactly, which also keeps the loads below inside the packet.
  RaiseIf(bytes.size() != kEntriesOffset + count * kEntrySize<Entry>, error);
  std::vector<Entry> entries(count);
  size_t at = kEntriesOffset;
  for (Entry& entry : entries) {
    entry.ID = LoadLE<int32_t>(bytes, at);
    entry.Count = LoadLE<decltype(entry.Count)>(bytes, at + kCountInEntry);
    at += kEntrySize<Entry>;
  }
  return entries;
}

template <class Entry>
void WriteEntries(RkBitTopNode& top, int32_t& id, int32_t total,
                  const std::vector<Entry>& entries) {
  if (entries.empty()) return UpdateTreePacket(top, id, {});
  // Big enough only because MakeMidNode and MakePageEntry refuse to grow a node beyond its
  // maximum.
  std::array<std::byte, kMaxNodeSize> bytes;
  StoreLE<int32_t>(bytes, kTotalOffset, total);
  StoreLE<uint16_t>(bytes, kEntryCountOffset, static_cast<uint16_t>(entries.size()));
  size_t at = kEntriesOffset;
  for (const Entry& entry : entries) {
    StoreLE<int32_t>(bytes, at, entry.ID);
    StoreLE<decltype(entry.Count)>(bytes, at + kCountInEntry, entry.Count);
    at += kEntrySize<Entry>;
  }
  UpdateTreePacket(top, id, ByteView(bytes).first(at));
}

std::vector<RkBitTopEntry> ReadTopEntries(RkBitTopNode& top) {
  return ReadEntries<RkBitTopEntry>(top.Storage, top.ID, kMaxTopEntries, kBadTopNode);
}

std::vector<RkBitPageEntry> ReadPageEntries(RkBitTopNode& top, const RkBitTopEntry& parent) {
  auto entries = ReadEntries<RkBitPageEntry>(top.Storage, parent.ID, kMaxMidEntries, kBadMidNode);
  int32_t total = 0;
  for (const RkBitPageEntry& entry : entries) {
    // An ID that holds the bits itself also determines their count, so the two must agree; the
    // count of any other page is only bounded here and compared in ReadStoredPage.
    RaiseIf(
        RkIsBitsID(entry.ID) ? entry.Count != CountOfBitsID(entry.ID) : entry.Count > kBitPageBits,
        kBadMidNode);
    total += entry.Count;
  }
  RaiseIf(total != parent.Count, kBadMidNode);
  return entries;
}

RkBitMidNode& AttachMidNode(RkBitTopNode& top, int32_t index, std::vector<RkBitPageEntry> entries) {
  auto& node = top.Entries[index].Node;
  node = std::make_unique<RkBitMidNode>(RkBitMidNode{&top, index, false, std::move(entries)});
  return *node;
}

}  // namespace

void LoadTopNode(RkBitTopNode& top) {
  top.Entries = ReadTopEntries(top);
  top.Total = 0;
  for (RkBitTopEntry& entry : top.Entries) {
    // ID 0 means that there is no level-1 node, so a count stored beside it is dropped before it
    // can enter the total.
    if (entry.ID == 0) entry.Count = 0;
    RaiseIf(entry.ID < 0 || entry.Count < 0 || entry.Count > kMaxMidEntries * kBitPageBits,
            kBadTopNode);
    top.Total += entry.Count;
  }
}

RkBitMidNode* FindMidNode(RkBitTopNode& top, int32_t index) {
  if (index >= Count32(top.Entries)) return nullptr;
  const RkBitTopEntry& entry = top.Entries[index];
  // Null also for an entry inside the vector that has neither a node in memory nor a packet.
  if (entry.Node || entry.ID == 0) return entry.Node.get();
  return &AttachMidNode(top, index, ReadPageEntries(top, entry));
}

RkBitMidNode& MakeMidNode(RkBitTopNode& top, int32_t index) {
  if (RkBitMidNode* node = FindMidNode(top, index)) return *node;
  RaiseIf(index >= kMaxTopEntries, "ReAllocBip0");
  // Growing may move the entries, so references to them end here; the nodes themselves stay where
  // they are, being held by pointer.
  if (index >= Count32(top.Entries)) top.Entries.resize(index + 1);
  return AttachMidNode(top, index, {});
}

RkBitPageEntry& MakePageEntry(RkBitMidNode& node, int32_t index) {
  RaiseIf(index >= kMaxMidEntries, "ReAllocBip1");
  if (index >= Count32(node.Entries)) node.Entries.resize(index + 1);
  return node.Entries[index];
}

void ReadStoredPage(RkBitTopNode& top, const RkBitPageEntry& entry, RkBitPage& page) {
  if (RkIsBitsID(entry.ID)) return RkBitsIDToBitPage(entry.ID, page);
  // The temporary reader lives until the end of this statement, so its bytes stay valid during the
  // decompression.
  RkDecompressBitPage(page, PacketReader(top.Storage, entry.ID).bytes());
  RaiseIf(page.Count != entry.Count, kBadMidNode);
}

// Reads the packet again, because the entries in memory may have grown or shrunk since.
int32_t StoredTopEntryCount(RkBitTopNode& top) { return Count32(ReadTopEntries(top)); }

void StoreMidNode(RkBitMidNode& node) {
  RkBitTopEntry& parent = node.Top->Entries[node.Index];
  WriteEntries(*node.Top, parent.ID, parent.Count, node.Entries);
  node.Dirty = false;
}

void StoreTopNode(RkBitTopNode& top) {
  WriteEntries(top, top.ID, top.Total, top.Entries);
  top.Dirty = false;
}

void UpdateTreePacket(RkBitTopNode& top, int32_t& id, ByteView data) {
  if (RkIsBitsID(id)) id = 0;
  if (id == 0 && data.empty()) return;
  // Set before the update, so that a failed one also counts as a change.
  top.PacketsChanged = true;
  top.Storage.UpdatePacket(id, data);
}

}  // namespace rkdb
