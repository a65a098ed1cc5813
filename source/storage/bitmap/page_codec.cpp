#include "storage/bitmap/page_codec.h"

#include <bit>
#include <cstdint>

#include "frame/errors.h"
#include "storage/bitmap/page_expander.h"
#include "storage/bitmap/page_token.h"

namespace rkdb {
namespace {

constexpr size_t kMinFillRun = 2;
constexpr size_t kMinRepeatRun = 5;

constexpr size_t kPageBytes = kBitPageBytes;
constexpr size_t kWordBytes = sizeof(uint64_t);
constexpr uint64_t kEachByte = 0x0101010101010101;

constexpr bool IsFillByte(std::byte value) {
  return value == std::byte{0} || value == std::byte{0xFF};
}

// How many bytes from `from` on equal the one there.
size_t RunLength(ByteView page, size_t from) {
  const uint64_t pattern = std::to_integer<uint64_t>(page[from]) * kEachByte;
  size_t at = from;
  for (; at + kWordBytes <= kPageBytes; at += kWordBytes) {
    const uint64_t difference = LoadLE<uint64_t>(page, at) ^ pattern;
    if (difference != 0) return at + std::countr_zero(difference) / 8 - from;
  }
  while (at < kPageBytes && page[at] == page[from]) ++at;
  return at - from;
}

// How far it is from `from` to the next pair of 00 00 or FF FF, or to the end of the page.
size_t LiteralLength(ByteView page, size_t from) {
  size_t at = from;
  for (; at + kWordBytes < kPageBytes; at += kWordBytes) {
    // A pair starts at each byte that equals both its own top bit, spread out, and its successor.
    const uint64_t word = LoadLE<uint64_t>(page, at);
    const uint64_t fill = (word >> 7 & kEachByte) * 0xFF;
    const uint64_t misses = (word ^ fill) | (word ^ LoadLE<uint64_t>(page, at + 1));
    const uint64_t hits = (misses - kEachByte) & ~misses & kEachByte << 7;
    if (hits != 0) return at + std::countr_zero(hits) / 8 - from;
  }
  for (; at + 1 < kPageBytes; ++at) {
    if (IsFillByte(page[at]) && page[at] == page[at + 1]) return at - from;
  }
  return kPageBytes - from;
}

PageToken TokenAt(ByteView page, size_t at) {
  const size_t run = RunLength(page, at);
  if (!IsFillByte(page[at])) {
    if (run >= kMinRepeatRun) return {PageToken::kRepeat, run};
  } else if (run >= kMinFillRun) {
    return {page[at] == std::byte{0} ? PageToken::kZeros : PageToken::kOnes, run};
  }
  return {PageToken::kLiteral, LiteralLength(page, at)};
}

// The 4096 bytes of a stored page, which lie in `stored` or in `expander`; none when it is damaged.
ByteView Expand(ByteView stored, PageExpander& expander) {
  if (stored.size() == kPageBytes) return stored;
  expander.Start(stored);
  PageExpander::RunTogether({&expander, 1});
  return expander.page();
}

}  // namespace

ByteView RkCompressBitPage(const RkBitPage& page, BitPageScratch& scratch) {
  const ByteView bytes = page.bytes();
  size_t size = 0;
  for (size_t at = 0; at < kPageBytes;) {
    const PageToken token = TokenAt(bytes, at);
    const size_t value = token.length << PageToken::kKindBits | token.kind;
    const bool is_long = value >= PageToken::kLong;
    const size_t data_at = size + 1 + is_long;
    if (data_at + token.DataSize() >= kPageBytes) return bytes;
    // The second byte of a short token is overwritten by whatever follows.
    scratch[size] = static_cast<std::byte>(value % PageToken::kLong | is_long * PageToken::kLong);
    scratch[size + 1] = static_cast<std::byte>(value >> PageToken::kDigitBits);
    CopyBytes(bytes.subspan(at, token.DataSize()), ByteSpan(scratch).subspan(data_at));
    size = data_at + token.DataSize();
    at += token.length;
  }
  return ByteView(scratch).first(size);
}

void RkDecompressBitPage(RkBitPage& page, ByteView stored) {
  RaiseIf(!TryDecompressBitPage(page, stored), "DeCompressBitPage");
}

bool TryDecompressBitPage(RkBitPage& page, ByteView stored) {
  PageExpander expander;
  const ByteView bytes = Expand(stored, expander);
  if (bytes.empty()) return false;
  CopyBytes(bytes, page.bytes());
  RkRecountBitPage(page);
  return true;
}

// Expanding the tokens and then combining whole words is faster than combining run by run.
void RkCombineStoredBitPage(RkBitPage& dest, ByteView stored, RkBitOp op) {
  PageExpander expander;
  const ByteView bytes = Expand(stored, expander);
  RaiseIf(bytes.empty(), "DeCompressBitPageOp");
  CombinePageBytes(op, bytes, dest);
}

}  // namespace rkdb
