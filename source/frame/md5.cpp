/*
 * Computes MD5 piece by piece. MD5Init sets the starting state, MD5Update fills the context's
 * buffer and runs MD5Transform whenever it is full, and MD5Final pads through the same MD5Update,
 * so that padding can itself complete a block. Count serves twice: it is the length that goes into
 * the last block, and it tells how full the buffer is.
 */
#include "frame/md5.h"

#include <algorithm>
#include <bit>

namespace rkdb {
namespace {

constexpr size_t kSteps = 64;
constexpr size_t kStepsPerRound = 16;
constexpr size_t kLengthOffset = 56;  // where the bit count stands in the last block

// The integer part of 2^32 * |sin(step + 1)|.
constexpr std::array<uint32_t, kSteps> kSines{
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};

constexpr std::array<std::array<int, 4>, 4> kShifts{
    {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}}};

// The auxiliary functions F, G, H and I.
constexpr uint32_t Mix(size_t round, uint32_t b, uint32_t c, uint32_t d) {
  if (round == 0) return (b & c) | (~b & d);
  if (round == 1) return (b & d) | (c & ~d);
  if (round == 2) return b ^ c ^ d;
  return c ^ (b | ~d);
}

// Which of the block's sixteen words a step takes in.
constexpr size_t WordOf(size_t round, size_t step) {
  // `step` runs on through all 64 steps instead of restarting with each round. That does not
  // matter, as 16 times any stride is a multiple of 16: step 16 in round 1 gives 1 + 5 * 16 = 81,
  // which is word 1.
  constexpr std::array<size_t, 4> kFirst{0, 1, 5, 0};
  constexpr std::array<size_t, 4> kStride{1, 5, 3, 7};
  return (kFirst[round] + kStride[round] * step) % kStepsPerRound;
}

// Count is in bits: after 70 bytes it is 560, and 560 / 8 % 64 leaves 6 bytes in the buffer.
size_t BufferedBytes(const TMD5Context& context) { return context.Count / 8 % kMD5BlockSize; }

}  // namespace

void MD5Init(TMD5Context& context) {
  context = {.State = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, .Count = 0, .Buffer = {}};
}

void MD5Transform(std::span<const std::byte, kMD5BlockSize> block, TMD5State& state) {
  // These are copies, because the last line adds the block's result to the state as it was before.
  auto [a, b, c, d] = state;
#pragma GCC unroll 64
  for (size_t step = 0; step < kSteps; ++step) {
    const size_t round = step / kStepsPerRound;
    const uint32_t word = LoadLE<uint32_t>(block, WordOf(round, step) * sizeof(uint32_t));
    // The sum needs the old values of all four registers, so it is formed before they move.
    // Unsigned overflow is intended: the algorithm adds modulo 2^32.
    const uint32_t sum = a + word + kSines[step] + Mix(round, b, c, d);
    a = d;
    d = c;
    c = b;
    b += std::rotl(sum, kShifts[round][step % 4]);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

void MD5Update(TMD5Context& context, ByteView data) {
  while (!data.empty()) {
    const size_t buffered = BufferedBytes(context);
    // At least 1, since the buffer never counts as full here, so each pass makes progress.
    const size_t count = std::min(data.size(), kMD5BlockSize - buffered);
    CopyBytes(data.first(count), ByteSpan(context.Buffer).subspan(buffered));
    if (buffered + count == kMD5BlockSize) MD5Transform(context.Buffer, context.State);
    // This also empties a full buffer: at a multiple of 64 bytes BufferedBytes gives 0, and the
    // next piece overwrites the old block.
    context.Count += count * 8;
    data = data.subspan(count);
  }
}

void MD5Final(TMD5Context& context, TMD5Digest& digest) {
  static constexpr std::array<std::byte, kMD5BlockSize> kPadding{std::byte{0x80}};
  // Saved first, because MD5Update counts the padding too.
  uint64_t bit_count = context.Count;
  // The byte 0x80 and these zeros bring the buffer to offset 56, so that the eight length bytes
  // end a block. With 3 bytes buffered, (119 - 3) % 64 = 52 zeros do it; with 60 there is no room
  // left, and 59 zeros run on into a further block.
  const size_t zeros = (kMD5BlockSize + kLengthOffset - 1 - BufferedBytes(context)) % kMD5BlockSize;
  MD5Update(context, ByteView(kPadding).first(1 + zeros));
  MD5Update(context, BytesOf(bit_count));
  CopyBytes(BytesOf(context.State), digest);
  // The state is now zero, not the starting values, so the context needs MD5Init before it is used
  // again.
  context = {};
}

std::array<uint32_t, 4> MD5Words(ByteView data) {
  TMD5Context context;
  TMD5Digest digest;
  MD5Init(context);
  MD5Update(context, data);
  MD5Final(context, digest);
  return std::bit_cast<std::array<uint32_t, 4>>(digest);
}

}  // namespace rkdb
