// Pages that need no packet: the empty one, the full one, and those within two bits of either.
#pragma once

#include <cstdint>

#include "storage/bitmap/bit_page.h"

namespace rkdb {

// What a node holds for a page. A positive value other than `kFullBitsID` is the ID of a packet.
// A negative one names two positions, in bits 0-14 and 16-30, which may be the same: the only set
// ones or, with bit 15, the only clear ones.
using RkBitsID = int32_t;

inline constexpr RkBitsID kEmptyBitsID = 0;
inline constexpr RkBitsID kFullBitsID = 0x7FFFFFFF;

// Whether the value stands for the page by itself, with no packet behind it.
constexpr bool RkIsBitsID(RkBitsID id) { return id <= kEmptyBitsID || id == kFullBitsID; }

// The identifier of the page in which only `position` is set.
RkBitsID SingleBitID(int32_t position);

// The number of set bits of a page that has no packet.
int32_t CountOfBitsID(RkBitsID id);

// False when the page needs a packet. Leaves the page counted.
bool RkBitPageToBitsID(RkBitPage& page, RkBitsID& id);

// These two raise for the ID of a packet.
void RkBitsIDToBitPage(RkBitsID id, RkBitPage& page);
void RkCombineBitsID(RkBitsID id, RkBitPage& dest, RkBitOp op);

}  // namespace rkdb
