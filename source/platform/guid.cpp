/*
 * Makes identifiers from the system's random bytes and prints them, the first three fields as
 * little-endian numbers and the rest byte by byte.
 */
#include "platform/guid.h"

#include <unistd.h>

#include <cerrno>

#include "platform/bytes.h"
#include "platform/format.h"
#include "platform/process.h"

namespace rkdb {

Guid CreateGuid() {
  Guid guid;
  if (getentropy(guid.Bytes.data(), guid.Bytes.size()) != 0) RaiseOSError(errno);
  // The version and variant bits of a random identifier, by RFC 4122.
  guid.Bytes[7] = (guid.Bytes[7] & 0x0F) | 0x40;
  // The top two bits become 10, so the fourth group of the text starts with 8, 9, A or B.
  guid.Bytes[8] = (guid.Bytes[8] & 0x3F) | 0x80;
  return guid;
}

std::string GuidToString(const Guid& guid) {
  const ByteView fields = std::as_bytes(std::span(guid.Bytes));
  const auto& b = guid.Bytes;
  // Bytes 6 and 7 of 34 4C print as "4C34", which puts the version digit first in its group.
  return Format("{%.8x-%.4x-%.4x-%.2x%.2x-%.2x%.2x%.2x%.2x%.2x%.2x}", LoadLE<uint32_t>(fields, 0),
                LoadLE<uint16_t>(fields, 4), LoadLE<uint16_t>(fields, 6), b[8], b[9], b[10], b[11],
                b[12], b[13], b[14], b[15]);
}

}  // namespace rkdb
