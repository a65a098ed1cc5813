// The stored form of a bit page: its 4096 bytes as they are, or anything shorter, which is tokens.
#pragma once

#include <array>
#include <cstddef>

#include "platform/bytes.h"
#include "storage/bitmap/bit_page.h"

namespace rkdb {

using BitPageScratch = std::array<std::byte, kBitPageBytes>;

// The stored form of the page. It lies in `scratch` or, when it is raw, in the page itself.
ByteView RkCompressBitPage(const RkBitPage& page, BitPageScratch& scratch);

// The page, counted. Raises unless `stored` gives exactly 4096 bytes; `page` is then undefined.
void RkDecompressBitPage(RkBitPage& page, ByteView stored);

// The same, answering false instead of raising.
bool TryDecompressBitPage(RkBitPage& page, ByteView stored);

// dest := dest op (the page in `stored`), left uncounted. Raises for a damaged page.
void RkCombineStoredBitPage(RkBitPage& dest, ByteView stored, RkBitOp op);

}  // namespace rkdb
