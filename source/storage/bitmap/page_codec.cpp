#include "storage/bitmap/page_codec.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "frame/errors.h"

namespace rkdb {
namespace {

// A token is the number of bytes that it produces, times four, plus its kind. Below 128 it takes
// one byte; otherwise the low seven bits come first, with the top bit set, and then the rest.
enum TokenKind : uint32_t {
  kZeros,
  kOnes,
  kRepeat,   // followed by the byte to repeat
  kLiteral,  // followed by the bytes
};

constexpr int kKindBits = 2;
constexpr uint32_t kKindMask = 3;
constexpr int kDigitBits = 7;
constexpr uint32_t kLongToken = 1 << kDigitBits;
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

struct Token {
  TokenKind kind;
  size_t length;

  size_t DataSize() const { return kind == kLiteral ? length : kind == kRepeat ? 1 : 0; }
};

Token TokenAt(ByteView page, size_t at) {
  const size_t run = RunLength(page, at);
  if (!IsFillByte(page[at])) {
    if (run >= kMinRepeatRun) return {kRepeat, run};
  } else if (run >= kMinFillRun) {
    return {page[at] == std::byte{0} ? kZeros : kOnes, run};
  }
  return {kLiteral, LiteralLength(page, at)};
}

// Turns tokens back into a page. The page is zeroed first and stays zero from `out_` on, so that
// a run of zeros is only skipped.
class Expander {
 public:
  Expander(ByteView tokens, ByteSpan page) : tokens_(tokens), page_(page) { FillBytes(page, 0); }

  bool Run() {
    while (in_ < tokens_.size()) {
      if (tokens_.size() < kSparseBytes) {
        ExpandCommonPairs<true>();
      } else {
        ExpandCommonPairs<false>();
      }
      if (!ExpandToken()) return false;
    }
    return out_ == kPageBytes;
  }

 private:
  // In a page that is stored shorter than this, many runs of zeros have a two-byte token.
  static constexpr size_t kSparseBytes = 1000;
  static constexpr size_t kStride = 16;
  static constexpr size_t kPairTokenBytes = 3;
  static constexpr size_t kLengthsBelowStride = (kStride - 1) << kKindBits;

  // Nearly all of an index's page is zeros, then a short literal, and so on in turn, at lengths
  // that cannot be predicted. So no branch here depends on a length: a literal is copied as a whole
  // stride, and the excess zeroed again. Stops ahead of any other pair and short of both ends.
  template <bool kLongRuns>
  void ExpandCommonPairs() {
    const std::byte* const tokens = tokens_.data();
    std::byte* const page = page_.data();
    size_t in = in_;
    size_t out = out_;
    for (const size_t size = tokens_.size(); in + kPairTokenBytes + kStride < size;) {
      const size_t first = std::to_integer<size_t>(tokens[in]);
      const size_t second = std::to_integer<size_t>(tokens[in + 1]);
      const size_t is_long = kLongRuns ? first >> kDigitBits : 0;
      const size_t zeros = first + (((second << kDigitBits) - kLongToken) & -is_long);
      const size_t third = std::to_integer<size_t>(tokens[in + 2]);
      const size_t literal = second ^ ((second ^ third) & -is_long);
      const size_t start = out + (zeros >> kKindBits);
      if ((first & (kLongRuns ? kKindMask : kKindMask | kLongToken)) != kZeros ||
          (literal & ~kLengthsBelowStride) != kLiteral || start + 2 * kStride > kPageBytes) {
        break;
      }
      in += 2 + is_long;
      std::memcpy(page + start, tokens + in, kStride);
      in += literal >> kKindBits;
      out = start + (literal >> kKindBits);
      std::memset(page + out, 0, kStride);
    }
    in_ = in;
    out_ = out;
  }

  bool ExpandToken() {
    uint32_t value = std::to_integer<uint32_t>(tokens_[in_++]);
    if (value >= kLongToken) {
      if (in_ == tokens_.size()) return false;
      value = (value - kLongToken) | std::to_integer<uint32_t>(tokens_[in_++]) << kDigitBits;
    }
    const Token token{static_cast<TokenKind>(value & kKindMask), value >> kKindBits};
    if (token.length > kPageBytes - out_ || token.DataSize() > tokens_.size() - in_) return false;
    const ByteSpan target = page_.subspan(out_, token.length);
    if (token.kind == kLiteral) {
      CopyBytes(tokens_.subspan(in_, token.length), target);
    } else if (token.kind != kZeros) {
      FillBytes(target, token.kind == kOnes ? 0xFF : std::to_integer<uint8_t>(tokens_[in_]));
    }
    in_ += token.DataSize();
    out_ += token.length;
    return true;
  }

  ByteView tokens_;
  ByteSpan page_;
  size_t in_ = 0;
  size_t out_ = 0;
};

bool Expand(ByteView stored, RkBitPage& page) {
  page.Count = kPageNotCounted;
  if (stored.size() < kPageBytes) return Expander(stored, page.bytes()).Run();
  if (stored.size() > kPageBytes) return false;
  CopyBytes(stored, page.bytes());
  return true;
}

}  // namespace

ByteView RkCompressBitPage(const RkBitPage& page, BitPageScratch& scratch) {
  const ByteView bytes = page.bytes();
  size_t size = 0;
  for (size_t at = 0; at < kPageBytes;) {
    const Token token = TokenAt(bytes, at);
    const size_t value = token.length << kKindBits | token.kind;
    const bool is_long = value >= kLongToken;
    const size_t data_at = size + 1 + is_long;
    if (data_at + token.DataSize() >= kPageBytes) return bytes;
    // The second byte of a short token is overwritten by whatever follows.
    scratch[size] = static_cast<std::byte>(value % kLongToken | is_long * kLongToken);
    scratch[size + 1] = static_cast<std::byte>(value >> kDigitBits);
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
  if (!Expand(stored, page)) return false;
  RkRecountBitPage(page);
  return true;
}

// Expanding the tokens and then combining whole words is faster than combining run by run.
void RkCombineStoredBitPage(RkBitPage& dest, ByteView stored, RkBitOp op) {
  if (stored.size() == kPageBytes) return CombinePageBytes(op, stored, dest);
  RkBitPage source;
  RaiseIf(!Expand(stored, source), "DeCompressBitPageOp");
  RkCombineBitPages(op, source, dest);
}

}  // namespace rkdb
