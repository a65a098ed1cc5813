/*
 * Recognises a header by its leading signature, and computes the checksum of its body the same way
 * to store it as to check it.
 */
#include "storage/pages/signed_header.h"

#include <array>

#include "storage/checksum.h"
#include "storage/pages/locked_page.h"

namespace rkdb {
namespace {

// The 18 bytes from here to the body at 56 hold 16 characters of checksum and the two spare bytes.
constexpr size_t kChecksumOffset = 38;

uint64_t BodyChecksum(ByteView header) { return RkChecksum64(header.subspan(kHeaderBodyOffset)); }

}  // namespace

bool HasSignature(ByteView header, std::string_view signature) {
  return AsChars(header).starts_with(signature);
}

bool HasSignature(IRkPageStorage& storage, std::string_view signature) {
  const LockedPage page(storage, 0, kForReading);
  return HasSignature(page.bytes(), signature);
}

bool HasValidChecksum(ByteView header) {
  std::array<std::byte, kChecksumTextSize> text;
  RkChecksumText(text, BodyChecksum(header));
  return AsChars(header.subspan(kChecksumOffset)).starts_with(AsChars(text));
}

void StoreChecksum(ByteSpan header) {
  RkChecksumText(header.subspan(kChecksumOffset), BodyChecksum(header));
}

}  // namespace rkdb
