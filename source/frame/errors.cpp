/*
 * Builds and throws the library's exceptions. The two hard failures cut their text, take the
 * return address and go through RaiseAt, which hands the message to DebugMessage before it throws;
 * soft failures and assertions throw directly.
 */
#include "frame/errors.h"

#include <exception>

#include "frame/log.h"

namespace rkdb {
namespace {

constexpr size_t kMaxMessageLength = 255;

std::string_view Cut(std::string_view text) { return text.substr(0, kMaxMessageLength); }

[[noreturn]] void RaiseAt(const std::string& message, const void* address) {
  DebugMessage(message);
  throw Exception(message, address);
}

}  // namespace

// Must stay out of line: inlined, the return address would be that of an outer function.
[[gnu::noinline]] void RaiseMsg(std::string_view message) {
  RaiseAt(std::string(Cut(message)), __builtin_return_address(0));
}

[[gnu::noinline]] void RaiseFmtWith(std::string_view format, FormatArgs args) {
  RaiseAt(FormatWith(Cut(format), args), __builtin_return_address(0));
}

void RaiseSoftFmtWith(std::string_view format, FormatArgs args) {
  throw SoftException(FormatWith(Cut(format), args));
}

void RaiseAssertion(std::string_view message, std::string_view unit, int line) {
  throw AssertionError(Format("%s (%s, line %d)", message, unit, line));
}

std::string GetExceptionMessage() {
  // A bare `throw` with no exception in flight would end the process.
  if (!std::current_exception()) return {};
  try {
    throw;
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return {};
  }
}

}  // namespace rkdb
