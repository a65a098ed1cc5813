#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace rkdb {

// One argument of `Format`. It borrows a text, so it lives no longer than the call.
struct FormatArg {
  struct Integer {
    int64_t value;
    uint64_t bits;  // at the width of the argument's type, for "%x"
  };

  template <std::integral T>
  FormatArg(T number)
      : value(Integer{static_cast<int64_t>(number), std::make_unsigned_t<T>(number)}) {}
  FormatArg(double number) : value(number) {}
  FormatArg(std::string_view text) : value(text) {}
  FormatArg(const std::string& text) : value(std::string_view(text)) {}
  FormatArg(const char* text) : value(std::string_view(text)) {}

  std::variant<Integer, double, std::string_view> value;
};

using FormatArgs = std::span<const FormatArg>;

template <class... Args>
std::array<FormatArg, sizeof...(Args)> MakeFormatArgs(const Args&... args) {
  return {FormatArg(args)...};
}

// Fills in "%d", "%x" (upper case), "%s" and "%f" (two decimals); "%%" is a percent sign. A
// precision, as in "%.8x", gives the least number of digits, or the decimals of "%f". Raises
// `ConversionError` when a placeholder has no argument of its type.
std::string FormatWith(std::string_view format, FormatArgs args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatWith(format, MakeFormatArgs(args...));
}

}  // namespace rkdb
