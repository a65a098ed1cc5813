/*
 * Turns numbers into text and back without consulting the locale. The parsers first take blanks
 * and a sign off the front, then hand the bare digits to `ParseWhole`, which refuses leftovers, so
 * "12 " fails. `DoubleToText` runs the other way and borrows `ParseInt32` to tidy the exponent.
 */
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace rkdb {
namespace {

// With 15 digits 0.1 + 0.2 prints as "0.3"; 17 would show the binary error.
constexpr int kSignificantDigits = 15;

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Takes the leading blanks and the sign off `text`; true for a minus.
bool TakeSign(std::string_view& text) {
  // Without a non-blank the search gives `npos`, so `min` empties the text and the later parse
  // fails.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  // At most one sign goes: "+-5" leaves "-5", which the unsigned parse refuses.
  return !TakePrefix(text, "+") && TakePrefix(text, "-");
}

bool TakeHexPrefix(std::string_view& text) {
  constexpr std::array kPrefixes{"$", "x", "X", "0x", "0X"};
  return std::ranges::any_of(kPrefixes,
                             [&](const char* prefix) { return TakePrefix(text, prefix); });
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  using Unsigned = std::make_unsigned_t<T>;
  const bool negative = TakeSign(text);
  const bool hex = TakeHexPrefix(text);
  const std::optional<Unsigned> magnitude = ParseWhole<Unsigned>(text, hex ? 16 : 10);
  // The negative side reaches one further: for 32 bits "-2147483648" passes, "2147483648" does
  // not.
  const Unsigned limit = Unsigned{std::numeric_limits<T>::max()} + (negative ? 1 : 0);
  if (!magnitude || (!hex && *magnitude > limit)) return std::nullopt;
  // Negated as unsigned, where wrapping is defined, so the lowest value needs no special case.
  // "$FFFFFFFF" becomes -1 in 32 bits.
  return static_cast<T>(negative ? 0 - *magnitude : *magnitude);
}

}  // namespace

std::string LowerCase(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), ToLower);
  return result;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), UpCase);
  return result;
}

bool SameText(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ToLower, ToLower);
}

std::optional<int32_t> ParseInt32(std::string_view text) { return ParseInteger<int32_t>(text); }

std::optional<int64_t> ParseInt64(std::string_view text) { return ParseInteger<int64_t>(text); }

std::optional<double> ParseDouble(std::string_view text) {
  const bool negative = TakeSign(text);
  // The standard parser would also take a second sign, "inf" and "nan".
  if (text.find_first_of(".0123456789") != 0) return std::nullopt;
  const std::optional<double> magnitude = ParseWhole<double>(text);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

std::string DoubleToText(double value) {
  // Catches negative zero too, which would print as "-0".
  if (value == 0) return "0";
  if (std::isnan(value)) return "NAN";
  std::array<char, 32> buffer;
  const auto result = std::to_chars(buffer.begin(), buffer.end(), value, std::chars_format::general,
                                    kSignificantDigits);
  const std::string_view text(buffer.data(), result.ptr);
  const size_t exponent = text.find('e');
  // Upper case matters for infinity: "inf" becomes "INF".
  if (exponent == std::string_view::npos) return UpperCase(text);
  // Parsing drops the plus and leading zeros: "1e+20" gives "1E20", "2.5e-07" gives "2.5E-7".
  return std::string(text.substr(0, exponent)) + 'E' +
         std::to_string(ParseInt32(text.substr(exponent + 1)).value_or(0));
}

}  // namespace rkdb
