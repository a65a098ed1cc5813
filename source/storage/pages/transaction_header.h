// Physical page 0 of a transacted storage holds two headers. A commit overwrites the older one, so
// whatever happens to it on the way, the other still describes a whole state. Once it is written
// whole, the pages that only the other's state uses are free to be reused.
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

// The header that a storage opens at, and the one passed over for a wrong checksum.
struct RkHeaderChoice {
  int32_t current = 0;
  int32_t generation = 0;  // of the current header
  int32_t damaged = -1;    // -1 when both are valid
};

// The newest valid header. Raises when neither is valid.
RkHeaderChoice FindCurrentHeader(ByteView page);

// Once the state that `choice` leads to has been read: logs an error that names the header passed
// over and the one used.
void LogPassedOver(const RkHeaderChoice& choice);

// Inside a handler, when that state could not be read: raises the failure again. After a header
// was passed over, the message also names both, so that the host does not take the other for sound.
[[noreturn]] void RaiseUnreadable(const RkHeaderChoice& choice);

RkTransactedHeader ReadHeader(ByteView page, int32_t which);

// Overwrites the header that is not `current`.
void WriteNextHeader(ByteSpan page, int32_t current, const RkTransactedHeader& header);

}  // namespace rkdb
