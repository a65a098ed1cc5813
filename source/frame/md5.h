// The MD5 digest of RFC 1321.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace rkdb {

inline constexpr size_t kMD5BlockSize = 64;

using TMD5State = std::array<uint32_t, 4>;
using TMD5Digest = std::array<std::byte, 16>;

struct TMD5Context {
  TMD5State State;
  uint64_t Count;                               // bits taken in so far
  std::array<std::byte, kMD5BlockSize> Buffer;  // the block that is not yet full
};

void MD5Init(TMD5Context& context);
void MD5Update(TMD5Context& context, ByteView data);

// Gives the digest and wipes the context.
void MD5Final(TMD5Context& context, TMD5Digest& digest);

void MD5Transform(std::span<const std::byte, kMD5BlockSize> block, TMD5State& state);

// The digest of `data` as four little-endian words, the form that checksums and hashes fold.
std::array<uint32_t, 4> MD5Words(ByteView data);

}  // namespace rkdb
