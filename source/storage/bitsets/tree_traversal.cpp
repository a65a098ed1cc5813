/*
 * Walks the pages of a tree in ascending order and turns positions within a page into bit numbers
 * by adding the page's base. LoopBit drives the export and the remapping, which each give it a
 * function that consumes a batch. GetSomeBits runs no caller's code between pages, so it lists
 * from the cached page without a copy.
 */
#include "storage/bitsets/tree_traversal.h"

#include <algorithm>
#include <memory>

#include "frame/conversions.h"
#include "frame/errors.h"
#include "platform/cast.h"
#include "storage/bitsets/bit_tree.h"
#include "storage/objects/data_file.h"

namespace rkdb {
namespace {

// A copy that no eviction can touch. Making it evicts nothing either.
void CopyPage(RkBitTopNode& tree, int32_t page_number, RkBitPage& page) {
  const RkBitPageEntry& entry = *FindPageEntry(tree, page_number);
  // A cached page comes first, since it can hold changes that its stored form lacks.
  if (entry.Slot) {
    page = entry.Slot->Page;
  } else {
    ReadStoredPage(tree, entry, page);
  }
}

void AddToEach(std::span<int32_t> positions, int32_t base) {
  for (int32_t& position : positions) position += base;
}

void LookUp(IRkDataFile& map, std::span<int32_t> indexes) {
  if (auto* file = TryInstanceAs<RkPersistDataFile>(map)) return file->LookUpLongs(indexes);
  for (int32_t& index : indexes) index = map.GetLong(index);
}

// Set in any order, bits that lie far apart would each push a page out of the cache.
void SetScatteredBits(RkBitTopNode& tree, std::span<int32_t> bits) {
  int32_t lowest = kBitNumberMask;
  int32_t highest = 0;
  for (int32_t& bit : bits) {
    // Any word becomes a valid bit number, a negative one too: -1 becomes kBitNumberMask.
    bit &= kBitNumberMask;
    lowest = std::min(lowest, bit);
    highest = std::max(highest, bit);
  }
  // A smaller distance means that the batch touches no more pages than the cache has slots, so its
  // order does not matter. An empty batch gives a negative distance and is not sorted.
  if (PageOfBit(highest) - PageOfBit(lowest) >= kBitPageCacheSlots) std::ranges::sort(bits);
  PutTreeBits(tree, bits);
}

}  // namespace

bool LoopBit(RkBitTopNode& tree, const BitSink& sink, const TPercentCallBack& callback) {
  if (RkBitTreeCount(tree) == 0) return true;
  RaiseIf(tree.Entries.empty(), "LoopBit");
  const auto buffer = std::make_unique_for_overwrite<int32_t[]>(kQuarterBits);
  RkBitPage page;
  for (int32_t number = 0; (number = NextTreePage(tree, number)) != kNoPage; ++number) {
    CopyPage(tree, number, page);
    for (int32_t first = 0; first < kBitPageBits; first += kQuarterBits) {
      const std::span batch(buffer.get(), RkListQuarterBits(first / 8, buffer.get(), page));
      // Listed positions count from the start of the quarter: position 5 in the second quarter of
      // page 2 becomes 2 * kBitPageBits + kQuarterBits + 5. A quarter without bits gives an empty
      // batch, which the sink must accept.
      AddToEach(batch, number * kBitPageBits + first);
      sink(batch);
      if (callback && callback(0)) return false;
    }
  }
  return true;
}

int32_t RkBitTreeToDataFile(RkBitTopNode& tree, IRkDataFile& file, bool truncate,
                            const TPercentCallBack& callback) {
  if (truncate) file.Truncate(0);
  const auto append = [&file](std::span<int32_t> bits) {
    file.Write(file.Size(), bits.data(), Count32(std::as_bytes(bits)));
  };
  // A stop leaves the words appended so far in the file.
  return LoopBit(tree, append, callback) ? file.HowLongs() : kTraversalStopped;
}

int32_t RkRemapBitTree(RkBitTopNode& source, RkBitTopNode& target, IRkDataFile& map,
                       const TPercentCallBack& callback) {
  const auto remap = [&](std::span<int32_t> bits) {
    LookUp(map, bits);
    SetScatteredBits(target, bits);
  };
  // The target is not cleared first, so the count includes bits it had before, and source bits
  // that map to one number count once.
  return LoopBit(source, remap, callback) ? RkBitTreeCount(target) : kTraversalStopped;
}

uint16_t GetSomeBits(RkBitTopNode& tree, int32_t* buffer, uint16_t max_count) {
  const int32_t wanted = std::min<int32_t>(max_count, RkBitTreeCount(tree));
  for (int32_t number = 0, done = 0; done < wanted; ++number) {
    number = NextTreePage(tree, number);
    RaiseIf(number == kNoPage, "_GetSomeBits-A");
    RkBitPage& page = RkLocateBitPage(tree, number * kBitPageBits, true)->Page;
    // The last page may be cut short: with 10 wanted and pages of 6 and 9 bits, the second gives
    // 4.
    const int32_t count = std::min(CountPageBits(page), wanted - done);
    RaiseIf(RkListPageBits(count, buffer + done, page) != count, "_GetSomeBits-B");
    AddToEach(std::span(buffer + done, count), number * kBitPageBits);
    done += count;
  }
  return static_cast<uint16_t>(wanted);
}

}  // namespace rkdb
