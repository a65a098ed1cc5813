#include "storage/bitmap/page_expander.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "storage/bitmap/page_token.h"

namespace rkdb {
namespace {

constexpr size_t kPageBytes = kBitPageBytes;

// A longer fill or copy may be compiled to a string instruction, which is slow to start.
constexpr size_t kVectorBytes = 16;

// Follows the tokens. It starts no pair, so a run of pairs needs no other test for the end.
constexpr uint8_t kStopper = 0xFF;

// The bits that a token may have set for its length.
constexpr size_t LengthsBelow(size_t limit) { return (limit - 1) << PageToken::kKindBits; }

// The value of the token at `at`, which moves past it.
template <bool kMayBeLong>
[[gnu::always_inline]] inline size_t TakeToken(const std::byte*& at) {
  const auto first = std::to_integer<size_t>(*at++);
  const size_t is_long = kMayBeLong ? first >> PageToken::kDigitBits : 0;
  const size_t rest = (std::to_integer<size_t>(*at) << PageToken::kDigitBits) - PageToken::kLong;
  at += is_long;
  return first + (rest & -is_long);
}

// The stored sizes from which the next cursor is the faster; each expands any page correctly.
constexpr size_t kSparseSizeLimit = 1250;
constexpr size_t kMediumSizeLimit = 3300;
constexpr size_t kDenseSizeLimit = 3850;

// The token of a pair that may have two bytes.
enum class LongToken { kNone, kOfZeros, kOfLiteral };

// Nearly all of an index's page is pairs, zeros and then a literal, of lengths that cannot be
// predicted. So no branch here depends on a length: a literal of less than `kStride` bytes is
// copied as a whole stride, and the excess zeroed again.
template <size_t kStride, LongToken kLongToken>
struct PairCursor {
  static constexpr size_t kZerosLengths = LengthsBelow(
      kLongToken == LongToken::kOfZeros ? kPageBytes : PageToken::kLong >> PageToken::kKindBits);

  // False, with nothing done, ahead of anything but such a pair.
  [[gnu::always_inline]] bool Step() {
    const std::byte* data = in;
    const size_t zeros = TakeToken<kLongToken == LongToken::kOfZeros>(data);
    const size_t literal = TakeToken<kLongToken == LongToken::kOfLiteral>(data);
    if ((zeros & ~kZerosLengths) != PageToken::kZeros) return false;
    if ((literal & ~LengthsBelow(kStride)) != PageToken::kLiteral) return false;
    const auto skipped = static_cast<ptrdiff_t>(zeros >> PageToken::kKindBits);
    if (skipped > end - out) return false;
    std::byte* const target = out + skipped;
#pragma GCC unroll 4
    for (size_t at = 0; at < kStride; at += kVectorBytes) {
      std::memcpy(target + at, data + at, kVectorBytes);
    }
    in = data + (literal >> PageToken::kKindBits);
    out = target + (literal >> PageToken::kKindBits);
#pragma GCC unroll 4
    for (size_t at = 0; at < kStride; at += kVectorBytes) std::memset(out + at, 0, kVectorBytes);
    return true;
  }

  const std::byte* in;
  std::byte* out;
  const std::byte* end;  // of the page
};

}  // namespace

void PageExpander::Start(ByteView stored) {
  size_ = stored.size();
  if (size_ >= kPageBytes) {
    CopyBytes(stored.first(kPageBytes), page_);
    in_ = out_ = size_;
    return;
  }
  CopyBytes(stored, tokens_);
  FillBytes(ByteSpan(tokens_).subspan(size_, kSlack), kStopper);
  page_.fill(std::byte{});
  in_ = out_ = 0;
}

void PageExpander::RunTogether(std::span<PageExpander> expanders) {
  static_assert(kMostTogether == 4);
  for (;;) {
    std::array<PageExpander*, kMostTogether> lanes;
    size_t count = 0;
    for (PageExpander& expander : expanders) {
      if (!expander.HasEnded()) lanes[count++] = &expander;
    }
    if (count == 0) return;
    if (count == 1) RunUntilOneEnds(*lanes[0]);
    if (count == 2) RunUntilOneEnds(*lanes[0], *lanes[1]);
    if (count == 3) RunUntilOneEnds(*lanes[0], *lanes[1], *lanes[2]);
    if (count == 4) RunUntilOneEnds(*lanes[0], *lanes[1], *lanes[2], *lanes[3]);
  }
}

// The longer a page is stored, the shorter are its zeros and the longer its literals.
template <class... Lanes>
void PageExpander::RunUntilOneEnds(Lanes&... lanes) {
  const size_t size = std::max({lanes.size_...});
  if (size < kSparseSizeLimit) return RunWith<PairCursor<16, LongToken::kOfZeros>>(lanes...);
  if (size < kMediumSizeLimit) return RunWith<PairCursor<16, LongToken::kNone>>(lanes...);
  if (size < kDenseSizeLimit) return RunWith<PairCursor<32, LongToken::kNone>>(lanes...);
  RunWith<PairCursor<64, LongToken::kOfLiteral>>(lanes...);
}

template <class Cursor, class... Lanes>
void PageExpander::RunWith(Lanes&... lanes) {
  // A pair of each lane in turn, until a lane has none next; returns that lane.
  const auto expand_pairs = [&lanes...](auto... cursors) -> PageExpander& {
    PageExpander* lane = nullptr;
    while (((lane = &lanes, cursors.Step()) && ...)) continue;
    ((lanes.in_ = cursors.in - lanes.tokens_.data()), ...);
    ((lanes.out_ = cursors.out - lanes.page_.data()), ...);
    return *lane;
  };
  for (;;) {
    PageExpander& lane = expand_pairs(
        Cursor{&lanes.tokens_[lanes.in_], &lanes.page_[lanes.out_], &lanes.page_[kPageBytes]}...);
    if (lane.HasEnded()) return;
    lane.ExpandToken();
    if (lane.HasEnded()) return;
  }
}

void PageExpander::ExpandToken() {
  const std::byte* at = &tokens_[in_];
  const size_t value = TakeToken<true>(at);
  in_ = at - tokens_.data();
  const PageToken token{static_cast<PageToken::Kind>(value & PageToken::kKindMask),
                        value >> PageToken::kKindBits};
  const size_t data_at = std::exchange(in_, in_ + token.DataSize());
  const size_t target_at = std::exchange(out_, out_ + token.length);
  if (in_ > size_ || out_ > kPageBytes || token.kind == PageToken::kZeros) return;
  const ByteSpan target = ByteSpan(page_).subspan(target_at, token.length);
  if (token.kind == PageToken::kLiteral) {
    CopyBytes(ByteView(tokens_).subspan(data_at, token.length), target);
  } else {
    FillBytes(target,
              token.kind == PageToken::kOnes ? 0xFF : std::to_integer<uint8_t>(tokens_[data_at]));
  }
}

}  // namespace rkdb
