#include "frame/log.h"

#include <rkdb/exceptions.h>

#include <cstdint>
#include <string>

#include "frame/errors.h"
#include "platform/process.h"

namespace rkdb {
namespace {

// The host's variable, not the logger in it; null while the host has registered none.
constinit Ref<IRkLogger>* logger_ref = nullptr;

bool HasLogger() { return logger_ref && *logger_ref; }

// A line that cannot be made or delivered must not hide the failure that it reports.
template <class Work>
void IgnoringFailure(Work work) noexcept {
  try {
    work();
  } catch (...) {
    return;
  }
}

std::string FormatLine(std::string_view format, FormatArgs args) {
  try {
    return FormatWith(format, args);
  } catch (const ConversionError&) {
    DebugBreakSafe();
    return "RkLog invalid arguments for: " + std::string(format);
  }
}

}  // namespace

void SetLoggerRef(Ref<IRkLogger>* variable) { logger_ref = variable; }

void RkLogMsg(TRkLogLevel level, std::string_view text) noexcept {
  if (!HasLogger()) return;
  const Ref<IRkLogger> logger = *logger_ref;  // the logger may clear the variable
  IgnoringFailure([&] { logger->Log(level, text); });
}

void RkLogWith(TRkLogLevel level, std::string_view format, FormatArgs args) noexcept {
  if (!HasLogger()) return;
  IgnoringFailure([&] { RkLogMsg(level, FormatLine(format, args)); });
}

void DebugBreakSafe() noexcept { IgnoringFailure(BreakIntoDebugger); }

[[gnu::noinline]] void DebugMessage(std::string_view message) noexcept {
  const auto caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  IgnoringFailure([&] {
    if (!BreakIntoDebugger()) RkLog(llDebug, "Debug message at %x : %s", caller, message);
  });
}

void LogCurrentException(std::string_view activity) noexcept {
  IgnoringFailure([&] { RkLog(llError, "%s: %s", activity, GetExceptionMessage()); });
}

}  // namespace rkdb
