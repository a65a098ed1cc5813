// Letter case and numbers in byte strings, the same in every locale.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rkdb {

// These four know the letters A to Z only.
constexpr char UpCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

// Takes `prefix` off the front of `text`; false when it does not stand there.
constexpr bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// The whole text as a number, in the bare form of `std::from_chars`.
template <class T, class... Options>
std::optional<T> ParseWhole(std::string_view text, Options... options) {
  T value{};
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, options...);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// The whole text as an integer of that width: blanks, a sign, then decimal digits, or hexadecimal
// ones after "$", "x" or "0x". Hexadecimal digits may fill the sign bit.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);

// The whole text as a double: blanks, a sign, digits with at most one ".", and an exponent.
std::optional<double> ParseDouble(std::string_view text);

// Up to 15 significant digits: "1.5", "1E20", "2.5E-7".
std::string DoubleToText(double value);

}  // namespace rkdb
