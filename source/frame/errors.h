// The library's ways to fail. A message or format is cut to 255 characters; what the arguments
// add is not. The exception records the place from which the service was called.
#pragma once

#include <rkdb/exceptions.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format.h"

namespace rkdb {

// Writes the message with `DebugMessage`, then raises it as an `Exception`.
[[noreturn, gnu::cold]] void RaiseMsg(std::string_view message);
[[noreturn, gnu::cold]] void RaiseFmtWith(std::string_view format, FormatArgs args);

// Raises a `SoftException`, with no debug line: the caller's text is at fault, not the library.
[[noreturn, gnu::cold]] void RaiseSoftFmtWith(std::string_view format, FormatArgs args);

[[noreturn, gnu::cold]] void RaiseAssertion(std::string_view message, std::string_view unit,
                                            int line);

template <class... Args>
[[noreturn, gnu::always_inline]] inline void RaiseFmt(std::string_view format,
                                                      const Args&... args) {
  RaiseFmtWith(format, MakeFormatArgs(args...));
}

template <class... Args>
[[noreturn]] void RaiseSoftFmt(std::string_view format, const Args&... args) {
  RaiseSoftFmtWith(format, MakeFormatArgs(args...));
}

[[gnu::always_inline]] inline void RaiseIf(bool condition, std::string_view message) {
  if (condition) RaiseMsg(message);
}

template <class... Args>
[[gnu::always_inline]] inline void RaiseFmtIf(bool condition, std::string_view format,
                                              const Args&... args) {
  if (condition) RaiseFmt(format, args...);
}

[[gnu::always_inline]] inline void CheckRange(int32_t value, int32_t lo, int32_t hi) {
  RaiseFmtIf(value < lo || value > hi, "Range violation, value: %d, range: [%d, %d]", value, lo,
             hi);
}

// A consistency check that stays on in every build: raises `AssertionError` with
// "message (unit, line n)".
inline void Assert(bool condition, std::string_view message = "Assertion failure",
                   const char* unit = __builtin_FILE(), int line = __builtin_LINE()) {
  if (!condition) RaiseAssertion(message, unit, line);
}

// Inside a handler: the message of the exception being handled; empty when it carries none.
std::string GetExceptionMessage();

}  // namespace rkdb
