/*
 * Works on one page as 512 words of 64 bits: it counts, searches, lists, inverts and combines
 * them. Range writes and combining mark the count as unknown instead of recounting, and
 * `CountPageBits` makes it good when a caller needs it. Combining goes through a table with one
 * function for each operation, so the choice is made once for a page and not for each word.
 */
#include "storage/bitmap/bit_page.h"

#include <bit>

#include "frame/errors.h"
#include "platform/population_count.h"
#include "platform/wide_vectors.h"

namespace rkdb {
namespace {

constexpr uint64_t kAllBits = ~uint64_t{0};
constexpr size_t kPageWords = kBitPageBits / kBitsPerWord;
constexpr size_t kLineWords = 8;

constexpr uint64_t CombineWords(uint64_t a, uint64_t b, RkBitOp op) {
  switch (op) {
    case boOr:
      return a | b;
    case boAnd:
      return a & b;
    case boXor:
      return a ^ b;
    case boAndNot:
      return a & ~b;
    case boNotAnd:
      return b & ~a;
    case boCopy:
      break;
  }
  return b;
}

// One loop for each operation, over copied lines that cannot overlap `dest`: so it is vector code.
template <RkBitOp kOp>
void CombineLines(ByteView source, RkBitPage& dest) {
  for (size_t first = 0; first < dest.Bits.size(); first += kLineWords) {
    std::array<uint64_t, kLineWords> line;
#pragma GCC unroll 8
    for (size_t i = 0; i < kLineWords; ++i) {
      line[i] = LoadLE<uint64_t>(source, (first + i) * sizeof(uint64_t));
    }
#pragma GCC unroll 8
    for (size_t i = 0; i < kLineWords; ++i) {
      dest.Bits[first + i] = CombineWords(dest.Bits[first + i], line[i], kOp);
    }
  }
}

template <RkBitOp kOp>
void CombineAllWords(ByteView source, RkBitPage& dest) {
  RunWithWideVectors([source, &dest] { CombineLines<kOp>(source, dest); });
}

void CopyAllWords(ByteView source, RkBitPage& dest) { CopyBytes(source, dest.bytes()); }

// Indexed by the operation's value, so the entries must stand in the order of the enumerators.
constexpr std::array kCombiners = {CombineAllWords<boOr>,     CombineAllWords<boAnd>,
                                   CombineAllWords<boXor>,    CombineAllWords<boAndNot>,
                                   CombineAllWords<boNotAnd>, CopyAllWords};

// No branch depends on a bit, since none could be predicted: the words that have any are noted
// first, and then each step takes one bit and moves to the next such word if that was the last.
int32_t ListBits(std::span<const uint64_t> words, int32_t max_count, int32_t* out) {
  std::array<int32_t, kPageWords + 1> places;
  size_t place_count = 0;
#pragma GCC unroll 8
  for (int32_t i = 0; i < std::ssize(words); ++i) {
    places[place_count] = i;
    // The place just written counts only if its word has a bit; otherwise the next one overwrites
    // it.
    place_count += words[i] != 0;
  }
  std::array<uint64_t, kPageWords + 1> found;
  for (size_t at = 0; at < place_count; ++at) found[at] = words[places[at]];
  // This zero ends the loop below after the last word, and at once for an empty page. It is why
  // the array has one entry more than a page has words.
  found[place_count] = 0;

  int32_t count = 0;
  uint64_t word = found[0];
  for (size_t at = 0; word != 0 && count < max_count;) {
    out[count++] = places[at] * kBitsPerWord + std::countr_zero(word);
    word &= word - 1;
    const bool was_last = word == 0;
    // The mask is all ones when the word has run out and zero otherwise, so the next word comes in
    // without a branch.
    word |= found[at + 1] & -uint64_t{was_last};
    at += was_last;
  }
  return count;
}

}  // namespace

void RkRecountBitPage(RkBitPage& page) {
  page.Count = static_cast<uint16_t>(PopulationCount(page.Bits));
}

int32_t RkFindNthBit(int32_t n, RkBitPage& page) {
  // Counting first ensures that the searches below find a bit each time, so `kNoBit` never gets
  // into `position`.
  if (n > CountPageBits(page) || n < 1) return 0;
  int32_t position = FindNextPageBit(0, page);
  while (--n > 0) position = FindNextPageBit(position + 1, page);
  return position;
}

int32_t FindNextPageBit(int32_t from, const RkBitPage& page) {
  // Hides the bits below `from` in the first word only. From 70, the search starts in word 1
  // without its low 6 bits; from 32768, the loop does not run.
  uint64_t mask = kAllBits << from % kBitsPerWord;
  for (int32_t i = from / kBitsPerWord; i < std::ssize(page.Bits); ++i, mask = kAllBits) {
    if (const uint64_t word = page.Bits[i] & mask) return i * kBitsPerWord + std::countr_zero(word);
  }
  return kNoBit;
}

int32_t RkListPageBits(int32_t max_count, int32_t* out, const RkBitPage& page) {
  return ListBits(page.Bits, max_count, out);
}

int32_t RkListQuarterBits(int32_t byte_offset, int32_t* out, const RkBitPage& page) {
  const size_t first_word = byte_offset / sizeof(uint64_t);
  return ListBits(std::span(page.Bits).subspan(first_word, kQuarterBits / kBitsPerWord),
                  kQuarterBits, out);
}

void RkInvertBitPage(RkBitPage& page) {
  for (uint64_t& word : page.Bits) word = ~word;
  // The marker must stay as it is: subtracting it would give a number that passes for a real
  // count.
  if (page.Count != kPageNotCounted) page.Count = kBitPageBits - page.Count;
}

void PutPageRange(RkBitPage& page, int32_t first, int32_t last, bool value) {
  // For 60 to 130, word 0 gets bits 60-63, word 1 all its bits and word 2 bits 0-2. When both ends
  // lie in one word, both cuts apply to it.
  for (int32_t i = first / kBitsPerWord; i <= last / kBitsPerWord; ++i) {
    uint64_t mask = kAllBits;
    if (i == first / kBitsPerWord) mask &= kAllBits << first % kBitsPerWord;
    if (i == last / kBitsPerWord) mask &= kAllBits >> (kBitsPerWord - 1 - last % kBitsPerWord);
    page.Bits[i] = CombineWords(page.Bits[i], mask, value ? boOr : boAndNot);
  }
  page.Count = kPageNotCounted;
}

void CheckBitOp(RkBitOp op) { CheckRange(op, boOr, boCopy); }

bool RkCombineBitValues(bool a, bool b, RkBitOp op) { return CombineWords(a, b, op) != 0; }

void RkCombineBitPages(RkBitOp op, const RkBitPage& source, RkBitPage& dest) {
  // Read first, because the call marks `dest` as uncounted, and that may be the same page.
  const uint16_t source_count = source.Count;
  CombinePageBytes(op, source.bytes(), dest);
  if (op == boCopy) dest.Count = source_count;
}

void CombinePageBytes(RkBitOp op, ByteView source, RkBitPage& dest) {
  kCombiners[op](source, dest);
  dest.Count = kPageNotCounted;
}

}  // namespace rkdb
