#include "storage/bitsets/tree_combine.h"

#include <algorithm>
#include <array>
#include <span>

#include "frame/conversions.h"
#include "platform/prefetch.h"
#include "storage/bitmap/page_codec.h"
#include "storage/bitmap/page_expander.h"
#include "storage/bitsets/bit_tree.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

// For ends that are in order and in range.
void SetRange(RkBitTopNode& tree, int32_t from_bit, int32_t to_bit, bool value) {
  for (int32_t number = PageOfBit(from_bit); number <= PageOfBit(to_bit); ++number) {
    if (!value && !FindPageEntry(tree, number)) continue;
    const int32_t first = std::max(from_bit - number * kBitPageBits, 0);
    const int32_t last = std::min(to_bit - number * kBitPageBits, kBitPageBits - 1);
    RkBitMidNode& node = MakeMidNode(tree, number / kMaxMidEntries);
    if (last - first + 1 == kBitPageBits) {
      const RkBitsID id = value ? kFullBitsID : kEmptyBitsID;
      ReplacePage(node, number % kMaxMidEntries, id, CountOfBitsID(id));
    } else {
      PutPageRange(ChangePage(node, number % kMaxMidEntries), first, last, value);
    }
  }
}

// What the operation makes of a bit that only one side has. Where a side is empty, these decide
// for a whole page or node, and the other side need not be read.
bool KeepsOwnBits(RkBitOp op) { return RkCombineBitValues(true, false, op); }
bool TakesOtherBits(RkBitOp op) { return RkCombineBitValues(false, true, op); }

bool HasBits(const RkBitMidNode& node, int32_t index) {
  return index < Count32(node.Entries) && CountEntryBits(node.Entries[index]) != 0;
}

// Gives a combination the pages that `other` has in packets. With the page that is asked for, it
// expands the next few that will be, since that takes little longer than one.
class PagesAhead {
 public:
  PagesAhead(const RkBitMidNode& self, const RkBitMidNode& other, RkBitOp op)
      : self_(self), other_(other), needs_all_(TakesOtherBits(op)) {}

  // The page in its raw stored form, valid until the next call; no bytes for a damaged one.
  ByteView At(int32_t index) {
    const auto expanded = std::span(indexes_).first(count_);
    const auto found = std::ranges::find(expanded, index);
    if (found != expanded.end()) return expanders_[found - expanded.begin()].page();
    ExpandFrom(index);
    return expanders_.front().page();
  }

 private:
  void ExpandFrom(int32_t first) {
    count_ = 0;
    PrefetchFrom(first);
    int32_t index = first;
    do {
      Start(index);
      index = NextAfter(index);
    } while (index != kNoPage && count_ < expanders_.size());
    PageExpander::RunTogether(std::span(expanders_).first(count_));
  }

  // These pages and those of the next turn.
  void PrefetchFrom(int32_t index) {
    for (size_t pages = 0; index != kNoPage && pages < 2 * expanders_.size(); ++pages) {
      if (index > last_prefetched_) {
        const ByteView bytes = other_.Top->Storage.PeekPacket(other_.Entries[index].ID);
        Prefetch(bytes.first(std::min<size_t>(bytes.size(), kBitPageBytes)));
        last_prefetched_ = index;
      }
      index = NextAfter(index);
    }
  }

  int32_t NextAfter(int32_t index) const {
    while (++index < Count32(other_.Entries)) {
      if (WillBeAskedFor(index)) return index;
    }
    return kNoPage;
  }

  bool WillBeAskedFor(int32_t index) const {
    const RkBitPageEntry& entry = other_.Entries[index];
    if (entry.Slot || RkIsBitsID(entry.ID) || entry.Count == 0) return false;
    return needs_all_ || HasBits(self_, index);
  }

  void Start(int32_t index) {
    expanders_[count_].Start(PacketReader(other_.Top->Storage, other_.Entries[index].ID).bytes());
    indexes_[count_++] = index;
  }

  std::array<PageExpander, PageExpander::kMostTogether> expanders_;
  std::array<int32_t, PageExpander::kMostTogether> indexes_;
  size_t count_ = 0;
  int32_t last_prefetched_ = kNoPage;
  const RkBitMidNode& self_;
  const RkBitMidNode& other_;
  const bool needs_all_;
};

// For a page of `other` that has bits.
void CombinePages(RkBitMidNode& self, RkBitMidNode& other, int32_t index, RkBitOp op,
                  PagesAhead& stored) {
  const RkBitPageEntry& source = other.Entries[index];
  if (op == boCopy && !source.Slot && RkIsBitsID(source.ID)) {
    return ReplacePage(self, index, source.ID, source.Count);
  }
  // This load may evict the source, so only then is it known where the source is.
  RkBitPage& page = ChangePage(self, index);
  if (source.Slot) {
    RkCombineBitPages(op, source.Slot->Page, page);
  } else if (RkIsBitsID(source.ID)) {
    RkCombineBitsID(source.ID, page, op);
  } else if (op == boCopy) {
    RkDecompressBitPage(page, stored.At(index));
  } else {
    RkCombineStoredBitPage(page, stored.At(index), op);
  }
}

void CombineMidNodes(RkBitMidNode& self, RkBitMidNode& other, RkBitOp op) {
  if (TakesOtherBits(op)) self.Entries.reserve(other.Entries.size());
  PagesAhead stored(self, other, op);
  const int32_t count = std::max(Count32(self.Entries), Count32(other.Entries));
  for (int32_t index = 0; index < count; ++index) {
    if (!HasBits(other, index)) {
      if (!KeepsOwnBits(op) && HasBits(self, index)) ReplacePage(self, index, kEmptyBitsID, 0);
    } else if (HasBits(self, index)) {
      CombinePages(self, other, index, op, stored);
    } else if (TakesOtherBits(op)) {
      CombinePages(self, other, index, boCopy, stored);
    }
  }
}

void CombineTopNodes(RkBitTopNode& self, RkBitTopNode& other, RkBitOp op) {
  const int32_t count = std::max(Count32(self.Entries), Count32(other.Entries));
  for (int32_t index = 0; index < count; ++index) {
    if (!TakesOtherBits(op) && !FindMidNode(self, index)) continue;
    // A node that an operation emptied stays loaded until its tree is saved; it counts as none,
    // so that `self` gains no node without bits.
    RkBitMidNode* source = FindMidNode(other, index);
    if (source && EntriesWithBits(*source) != 0) {
      CombineMidNodes(MakeMidNode(self, index), *source, op);
    } else if (!KeepsOwnBits(op)) {
      DeleteMidNode(self, index);
    }
  }
}

}  // namespace

void RkSetTreeRange(RkBitTopNode& tree, int32_t from_bit, int32_t to_bit, bool value) {
  if (to_bit < from_bit) return;
  const bool covers_all = int64_t{to_bit} - from_bit >= kBitNumberMask;
  const int32_t first = covers_all ? 0 : from_bit & kBitNumberMask;
  const int32_t last = covers_all ? kBitNumberMask : to_bit & kBitNumberMask;
  RunAtomically(tree.Storage, [&] {
    if (first <= last) return SetRange(tree, first, last, value);
    SetRange(tree, first, kBitNumberMask, value);
    SetRange(tree, 0, last, value);
  });
}

void RkCombineBitTrees(RkBitTopNode& self, RkBitTopNode& other, RkBitOp op) {
  CheckBitOp(op);
  try {
    if (&self != &other) {
      CombineTopNodes(self, other, op);
    } else if (!RkCombineBitValues(true, true, op)) {
      RkDeleteBitTree(self);
    }
  } catch (...) {
    // Not only for a fault of this container: one in reading `other` does the same harm.
    self.Storage.Abandon();
    throw;
  }
}

}  // namespace rkdb
