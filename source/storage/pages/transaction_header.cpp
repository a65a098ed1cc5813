#include "storage/pages/transaction_header.h"

#include <span>

#include "frame/errors.h"
#include "frame/log.h"
#include "storage/pages/signed_header.h"

namespace rkdb {
namespace {

constexpr int32_t kHeaders = 2;
constexpr size_t kHeaderSize = kPageSize / kHeaders;

constexpr size_t kGenerationOffset = kHeaderBodyOffset;
constexpr size_t kPageCountOffset = 60;
constexpr size_t kReservedOffset = 64;
constexpr size_t kMapPagesOffset = 96;

template <class Bytes>
Bytes HeaderOf(Bytes page, int32_t which) {
  return page.subspan(which * kHeaderSize, kHeaderSize);
}

}  // namespace

void RaiseDamagedPageMap() { RaiseMsg("Damaged page map in container"); }

void FormatHeaders(ByteSpan page) {
  FillBytes(page, 0);
  for (int32_t which = 0; which < kHeaders; ++which) {
    CopyBytes(AsBytes(kTransactedSignature), HeaderOf(page, which));
    StoreChecksum(HeaderOf(page, which));
  }
}

// A damaged header may be the newer one, whose commit is then lost, or the older, which the next
// commit overwrites. Its own generation cannot be trusted to tell, so the host hears of either.
RkHeaderChoice FindCurrentHeader(ByteView page) {
  RkHeaderChoice choice{.current = -1, .generation = -1};
  for (int32_t which = 0; which < kHeaders; ++which) {
    const ByteView bytes = HeaderOf(page, which);
    const auto generation = LoadLE<int32_t>(bytes, kGenerationOffset);
    if (!HasValidChecksum(bytes)) {
      DebugMessageFmt("Invalid CRC for header %d", which);
      choice.damaged = which;
    } else if (generation > choice.generation) {
      choice.generation = generation;
      choice.current = which;
    }
  }
  RaiseIf(choice.current < 0, "No valid headers found in container");
  return choice;
}

void LogPassedOver(const RkHeaderChoice& choice) {
  if (choice.damaged < 0) return;
  RkLog(llError, "Invalid CRC for header %d, using header %d of generation %d", choice.damaged,
        choice.current, choice.generation);
}

// When the damaged header is the newer one, the pages that only the commit before it used have been
// free since it was written whole: closing may have cut them off, and later changes reused them.
void RaiseUnreadable(const RkHeaderChoice& choice) {
  if (choice.damaged < 0) throw;
  try {
    throw;
  } catch (const Exception&) {
    RaiseFmt(
        "Invalid CRC for header %d, and header %d of generation %d does not hold a readable "
        "state: %s",
        choice.damaged, choice.current, choice.generation, GetExceptionMessage());
  }
}

RkTransactedHeader ReadHeader(ByteView page, int32_t which) {
  const ByteView bytes = HeaderOf(page, which);
  RkTransactedHeader header;
  header.Generation = LoadLE<int32_t>(bytes, kGenerationOffset);
  header.PageCount = LoadLE<int32_t>(bytes, kPageCountOffset);
  if (header.PageCount < 0 || header.PageCount > kMaxLogicalPages) RaiseDamagedPageMap();
  header.MapPages.resize(MapPagesFor(header.PageCount));
  const ByteSpan map_pages = std::as_writable_bytes(std::span(header.MapPages));
  CopyBytes(bytes.subspan(kMapPagesOffset, map_pages.size()), map_pages);
  return header;
}

void WriteNextHeader(ByteSpan page, int32_t current, const RkTransactedHeader& header) {
  const ByteSpan bytes = HeaderOf(page, 1 - current);
  CopyBytes(HeaderOf(page, current).first(kMapPagesOffset).subspan(kReservedOffset),
            bytes.subspan(kReservedOffset));
  StoreLE<int32_t>(bytes, kGenerationOffset, header.Generation);
  StoreLE<int32_t>(bytes, kPageCountOffset, header.PageCount);
  FillBytes(bytes.subspan(kMapPagesOffset), 0);
  CopyBytes(std::as_bytes(std::span(header.MapPages)), bytes.subspan(kMapPagesOffset));
  StoreChecksum(bytes);
}

}  // namespace rkdb
