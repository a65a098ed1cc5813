#pragma once

#include <string_view>

namespace rkdb {

// Writes to standard output and flushes it. A failure is ignored, and no signal comes of a pipe
// without a reader or of a file at its size limit.
void WriteToConsole(std::string_view text) noexcept;

}  // namespace rkdb
