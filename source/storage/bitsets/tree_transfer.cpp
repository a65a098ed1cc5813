/*
 * Carries trees between containers and byte strings page by page. Copying and reading meet in
 * AddStoredPage, which builds a second tree from StoredPage records, while writing walks the nodes
 * directly. Reading has three phases: parse and check the whole stream, build a separate tree,
 * then put it in place of the old one, so a failure in the first two leaves the old content alone.
 */
#include "storage/bitsets/tree_transfer.h"

#include <vector>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "storage/bitmap/page_codec.h"
#include "storage/bitsets/bit_tree.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

// A page in its stored form.
struct StoredPage {
  int32_t number;
  RkBitsID id;     // unless there are bytes
  // A view that owns nothing: it points into the stream when reading, and when copying into a
  // string that lives until AddStoredPage returns.
  ByteView bytes;  // of its packet
  int32_t count;
};

void AddStoredPage(RkBitTopNode& tree, const StoredPage& page) {
  // Undoes the numbering `top * kMaxMidEntries + index`: the quotient picks the node, the
  // remainder the entry in it.
  RkBitMidNode& node = MakeMidNode(tree, page.number / kMaxMidEntries);
  const RkBitsID id = page.bytes.empty() ? page.id : tree.Storage.AddPacket(page.bytes);
  ReplacePage(node, page.number % kMaxMidEntries, id, page.count);
}

std::string ReadPagePacket(RkBitTopNode& tree, const RkBitPageEntry& entry) {
  // Such an ID describes the page without a packet. The empty string tells callers to pass on the
  // ID, and cannot be mistaken for a packet, because an empty packet raises below.
  if (RkIsBitsID(entry.ID)) return {};
  std::string bytes = RkReadPacketString(tree.Storage, entry.ID);
  RaiseIf(bytes.empty() || bytes.size() > kBitPageBytes, "DeCompressBitPage");
  return bytes;
}

// Layout: a 16-bit length, then that many bytes or, for length 0, the ID, then a 16-bit bit count.
// ParsePage reads the same order.
void WritePage(std::string& stream, RkBitTopNode& tree, const RkBitPageEntry& entry) {
  const std::string bytes = ReadPagePacket(tree, entry);
  AppendLE<uint16_t>(stream, static_cast<uint16_t>(bytes.size()));
  if (bytes.empty()) AppendLE<RkBitsID>(stream, entry.ID);
  stream += bytes;
  AppendLE<uint16_t>(stream, entry.Count);
}

void CheckStream(bool sound) {
  if (!sound) RaiseStreamReadError();
}

StoredPage ParsePage(ByteCursor& cursor, int32_t number) {
  StoredPage page{number, kEmptyBitsID, cursor.Take(cursor.Read<uint16_t>()), 0};
  if (page.bytes.empty()) {
    // A packet ID would give the sender a hold on whatever the receiver keeps in that packet.
    page.id = cursor.Read<RkBitsID>();
    CheckStream(RkIsBitsID(page.id));
    page.count = CountOfBitsID(page.id);
  } else {
    RkBitPage bits;
    CheckStream(TryDecompressBitPage(bits, page.bytes));
    page.count = bits.Count;
    // Bits that fit in an ID drop their bytes, so AddStoredPage adds no packet for them.
    if (RkBitPageToBitsID(bits, page.id)) page.bytes = {};
  }
  // The count kept is the one worked out from the content; the one in the stream only has to
  // agree.
  CheckStream(cursor.Read<uint16_t>() == page.count);
  return page;
}

// The pages that have bits.
std::vector<StoredPage> ParsePages(ByteCursor& cursor) try {
  std::vector<StoredPage> pages;
  const int32_t top_count = cursor.Read<uint16_t>();
  CheckStream(top_count <= kMaxTopEntries);
  for (int32_t top = 0; top < top_count; ++top) {
    const int32_t mid_count = cursor.Read<uint16_t>();
    CheckStream(mid_count <= kMaxMidEntries);
    for (int32_t index = 0; index < mid_count; ++index) {
      const StoredPage page = ParsePage(cursor, top * kMaxMidEntries + index);
      if (page.count != 0) pages.push_back(page);
    }
  }
  return pages;
} catch (const StreamError&) {
  RaiseMsg("Error loading BA");
}

}  // namespace

int32_t RkCopyBitTree(RkBitTopNode& tree, IRkPacketStorage& target) {
  if (RkReopenBitTree(tree) <= 0) return tree.ID;
  RkBitTopNode copy(target);
  // The search starts at `number` itself, so the increment steps past the page just copied.
  for (int32_t number = 0; (number = NextTreePage(tree, number)) != kNoPage; ++number) {
    const RkBitPageEntry& entry = *FindPageEntry(tree, number);
    AddStoredPage(copy, {number, entry.ID, AsBytes(ReadPagePacket(tree, entry)), entry.Count});
  }
  return RkReopenBitTree(copy);
}

std::string RkWriteBitTreeStream(RkBitTopNode& tree) {
  RkReopenBitTree(tree);
  RkBitTreeCount(tree);
  // Entries without bits behind the last with bits are left out, since a fresh tree of the set
  // has none. Stored nodes may hold them: a salvaged tree keeps the old size of its top node.
  std::string stream;
  const int32_t top_count = EntriesWithBits(tree);
  AppendLE<uint16_t>(stream, static_cast<uint16_t>(top_count));
  for (int32_t top = 0; top < top_count; ++top) {
    // A top entry without bits still writes a page count of 0, which holds its place and keeps the
    // numbers of later pages right.
    const RkBitMidNode* node = tree.Entries[top].Count == 0 ? nullptr : FindMidNode(tree, top);
    const int32_t page_count = node ? EntriesWithBits(*node) : 0;
    AppendLE<uint16_t>(stream, static_cast<uint16_t>(page_count));
    for (int32_t index = 0; index < page_count; ++index) {
      WritePage(stream, tree, node->Entries[index]);
    }
  }
  return stream;
}

void RkReadBitTreeStream(RkBitTopNode& tree, ByteView stream) {
  ByteCursor cursor(stream);
  const std::vector<StoredPage> pages = ParsePages(cursor);
  RaiseIf(!cursor.AtEnd(), "Loading BA: stream error");
  RkBitTopNode loaded(tree.Storage);
  try {
    for (const StoredPage& page : pages) AddStoredPage(loaded, page);
  } catch (...) {
    // A failed clean-up is only logged, so that the caller gets the error that stopped the load.
    RunOrLog("Loading a bit array", [&loaded] { RkDeleteBitTree(loaded); });
    throw;
  }
  ReplaceBitTree(tree, loaded);
}

}  // namespace rkdb
