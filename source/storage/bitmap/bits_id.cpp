/*
 * Translates between a page and the 32-bit value that can stand for it when at most two bits
 * differ from the rest. Nearly full pages are handled as the inverse of nearly empty ones, with a
 * flag to tell them apart.
 */
#include "storage/bitmap/bits_id.h"

#include "frame/errors.h"

namespace rkdb {
namespace {

constexpr RkBitsID kPositionsFlag = INT32_MIN;
constexpr RkBitsID kAllButFlag = 0x8000;
constexpr int kSecondPositionShift = 16;
constexpr int32_t kMaxPositions = 2;

constexpr RkBitsID IDOfPositions(int32_t first, int32_t second) {
  return kPositionsFlag | first | second << kSecondPositionShift;
}

constexpr int32_t FirstPosition(RkBitsID id) { return PositionOfBit(id); }
// The shift brings copies of the sign bit down with it; taking the position modulo 32768 drops
// them.
constexpr int32_t SecondPosition(RkBitsID id) { return PositionOfBit(id >> kSecondPositionShift); }

// The value of every bit that the identifier does not name. `kFullBitsID` has the flag too.
constexpr bool Background(RkBitsID id) { return (id & kAllButFlag) != 0; }

// For a page with one or two set bits.
RkBitsID IDOfSetBits(RkBitPage& page) {
  // With one set bit both searches find it, so the same position is named twice.
  return IDOfPositions(RkFindNthBit(1, page), RkFindNthBit(page.Count, page));
}

}  // namespace

RkBitsID SingleBitID(int32_t position) { return IDOfPositions(position, position); }

int32_t CountOfBitsID(RkBitsID id) {
  int32_t named = 0;
  // `kFullBitsID` is positive, so it names no bit and counts as 32768 despite its flag.
  if (id < 0) named = FirstPosition(id) == SecondPosition(id) ? 1 : 2;
  return Background(id) ? kBitPageBits - named : named;
}

bool RkBitPageToBitsID(RkBitPage& page, RkBitsID& id) {
  const int32_t count = CountPageBits(page);
  if (count == 0) {
    id = kEmptyBitsID;
  } else if (count == kBitPageBits) {
    id = kFullBitsID;
  } else if (count <= kMaxPositions) {
    id = IDOfSetBits(page);
  } else if (count >= kBitPageBits - kMaxPositions) {
    // With 32766 set bits, the inverted page has 2. The second inversion restores the caller's
    // page.
    RkInvertBitPage(page);
    id = IDOfSetBits(page) | kAllButFlag;
    RkInvertBitPage(page);
  } else {
    return false;
  }
  return true;
}

void RkBitsIDToBitPage(RkBitsID id, RkBitPage& page) {
  RaiseIf(!RkIsBitsID(id), "DeCompressBitsID");
  const bool background = Background(id);
  FillBytes(page.bytes(), background ? 0xFF : 0);
  page.Count = background ? kBitPageBits : 0;
  if (id >= 0) return;
  // The count is set beforehand so that these calls adjust it. A position named twice changes it
  // once.
  RkPutPageBit(page, FirstPosition(id), !background);
  RkPutPageBit(page, SecondPosition(id), !background);
}

void RkCombineBitsID(RkBitsID id, RkBitPage& dest, RkBitOp op) {
  RaiseIf(!RkIsBitsID(id), "DeCompressBitsIDOp");
  RkBitPage source;
  RkBitsIDToBitPage(id, source);
  RkCombineBitPages(op, source, dest);
}

}  // namespace rkdb
