// Physical page 0 of a transacted storage holds two headers. A commit overwrites the older one, so
// whatever happens to it, the other still describes a whole state.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/conversions.h"
#include "platform/bytes.h"
#include "storage/pages/page_storage.h"

namespace rkdb {

inline constexpr std::string_view kTransactedSignature = "{2D66E4EF-C83A-4C29-8775-2644C12B4472}";

inline constexpr int32_t kMaxMapPages = 1000;
inline constexpr int32_t kMapPageEntries = kPageSize / sizeof(int32_t);
inline constexpr int32_t kMaxLogicalPages = kMaxMapPages * kMapPageEntries;

constexpr int32_t MapPagesFor(int32_t page_count) {
  return (page_count + kMapPageEntries - 1) / kMapPageEntries;
}

struct RkTransactedHeader {
  int32_t Generation = 0;  // one more with every commit
  int32_t PageCount = 0;   // of logical pages
  RkIntArray MapPages;     // the physical pages that hold the map
};

[[noreturn]] void RaiseDamagedPageMap();

// Fills the page with two headers of generation 0 that have no pages.
void FormatHeaders(ByteSpan page);

// Which header, 0 or 1, is the newest valid one. Raises when neither is valid, and logs an error
// naming the one used when only one is.
int32_t FindCurrentHeader(ByteView page);

RkTransactedHeader ReadHeader(ByteView page, int32_t which);

// Overwrites the header that is not `current`.
void WriteNextHeader(ByteSpan page, int32_t current, const RkTransactedHeader& header);

}  // namespace rkdb
