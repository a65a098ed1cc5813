#pragma once

#include <rkdb/guid.h>

#include <string>

namespace rkdb {

// A new random identifier.
Guid CreateGuid();

// The 38 characters "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidToString(const Guid& guid);

}  // namespace rkdb
