/*
 * Maps stream reads and writes onto positioned file access; the position advances by the bytes
 * moved, and an `OSError` becomes a count of zero.
 */
#include "platform/file_stream.h"

#include <rkdb/exceptions.h>

namespace rkdb {

size_t TFileStream::Read(ByteSpan buffer) {
  try {
    const size_t count = file_.Read(static_cast<int64_t>(Position()), buffer);
    SetPosition(Position() + count);
    return count;
  } catch (const OSError&) {
    return 0;
  }
}

size_t TFileStream::Write(ByteView data) {
  try {
    file_.Write(static_cast<int64_t>(Position()), data);
  } catch (const OSError&) {
    return 0;
  }
  // Reached only after a full write, so a refused one leaves the position alone.
  SetPosition(Position() + data.size());
  return data.size();
}

}  // namespace rkdb
