// Lines for the host's log, and notes for a developer. Nothing here raises.
#pragma once

#include <rkdb/logger.h>

#include <string_view>

#include "platform/format.h"

namespace rkdb {

// Makes the log go to whatever `variable` holds when a line is written; null ends that.
void SetLoggerRef(Ref<IRkLogger>* variable);

void RkLogMsg(TRkLogLevel level, std::string_view text) noexcept;

// A format that does not fit its arguments is logged as such.
void RkLogWith(TRkLogLevel level, std::string_view format, FormatArgs args) noexcept;

template <class... Args>
void RkLog(TRkLogLevel level, std::string_view format, const Args&... args) noexcept {
  RkLogWith(level, format, MakeFormatArgs(args...));
}

template <class... Args>
void RkLogInfo(std::string_view format, const Args&... args) noexcept {
  RkLog(llInfo, format, args...);
}

// Stops in an attached debugger; without one, nothing happens.
void DebugBreakSafe() noexcept;

// Stops in an attached debugger; without one, logs the message with the caller's address.
void DebugMessage(std::string_view message) noexcept;

// Stops in an attached debugger, where the arguments can be inspected. Nothing is logged.
template <class... Args>
void DebugMessageFmt(std::string_view /*format*/, const Args&... /*args*/) noexcept {
  DebugBreakSafe();
}

// Inside a handler: logs "activity: message" at `llError`.
void LogCurrentException(std::string_view activity) noexcept;

// Runs `work` where no exception may escape, as in a release; a failure is logged.
template <class Work>
void RunOrLog(std::string_view activity, Work&& work) noexcept {
  try {
    work();
  } catch (...) {
    LogCurrentException(activity);
  }
}

}  // namespace rkdb
