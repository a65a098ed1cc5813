// The form that a container's start page and a transaction header share: a signature, the checksum
// text of the body, two spare bytes, and the body.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/bytes.h"
#include "storage/pages/page_storage.h"

namespace rkdb {

inline constexpr size_t kHeaderBodyOffset = 56;

bool HasSignature(ByteView header, std::string_view signature);

// Whether page 0, which must exist, starts with the signature.
bool HasSignature(IRkPageStorage& storage, std::string_view signature);

// For these two, `header` ends where its body does.
bool HasValidChecksum(ByteView header);
void StoreChecksum(ByteSpan header);

}  // namespace rkdb
