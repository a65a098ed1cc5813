/*
 * Converts a variant to an integer, a double or text by switching on the kind it holds. The
 * integer kinds are widened in `ToInt64` alone, and the other two conversions fall back on it.
 * Empty counts as 0 or as empty text, while null raises `ConversionError`, as does text that is no
 * number.
 */
#include <rkdb/exceptions.h>
#include <rkdb/variant.h>

#include <cmath>

#include "platform/format.h"
#include "platform/text.h"

namespace rkdb {
namespace {

[[noreturn]] void RaiseConversion(std::string_view from, std::string_view to) {
  throw ConversionError(Format("Could not convert variant of type (%s) into type (%s)", from, to));
}

// Whatever rounding mode the host has set.
int64_t RoundHalfToEven(double value) {
  constexpr double kInt64Range = 0x1p63;
  // `std::remainder` measures from the nearest integer, the even one on a tie: 2.5 - 0.5 gives 2,
  // 3.5 + 0.5 gives 4.
  const double rounded = value - std::remainder(value, 1.0);
  // Negated so that NaN, which fails every comparison, raises too. 2^63 itself does not fit, but
  // -2^63 does.
  if (!(rounded >= -kInt64Range && rounded < kInt64Range)) RaiseConversion("Double", "Integer");
  return static_cast<int64_t>(rounded);
}

int64_t TextToInt64(std::string_view text) {
  // Integers come first because a double would lose digits beyond 2^53: "9007199254740993" would
  // end in 2.
  if (const std::optional<int64_t> integer = ParseInt64(text)) return *integer;
  if (const std::optional<double> real = ParseDouble(text)) return RoundHalfToEven(*real);
  RaiseConversion("String", "Integer");
}

double TextToDouble(std::string_view text) {
  if (const std::optional<double> real = ParseDouble(text)) return *real;
  // Reached by hexadecimal text such as "$10", which gives 16.
  if (const std::optional<int64_t> integer = ParseInt64(text)) return static_cast<double>(*integer);
  RaiseConversion("String", "Double");
}

}  // namespace

int64_t Variant::ToInt64() const {
  switch (Kind()) {
    case varEmpty:
      return 0;
    case varByte:
      return std::get<varByte>(value_);
    case varWord:
      return std::get<varWord>(value_);
    case varInteger:
      return std::get<varInteger>(value_);
    case varInt64:
      return std::get<varInt64>(value_);
    case varDouble:
      return RoundHalfToEven(std::get<varDouble>(value_));
    case varString:
      return TextToInt64(std::get<varString>(value_));
    default:
      RaiseConversion("Null", "Integer");
  }
}

double Variant::ToDouble() const {
  switch (Kind()) {
    // Raised here so that the message names Double; `ToInt64` would say Integer.
    case varNull:
      RaiseConversion("Null", "Double");
    case varDouble:
      return std::get<varDouble>(value_);
    case varString:
      return TextToDouble(std::get<varString>(value_));
    default:
      return static_cast<double>(ToInt64());
  }
}

std::string Variant::ToString() const& {
  switch (Kind()) {
    case varEmpty:
      return {};
    case varNull:
      RaiseConversion("Null", "String");
    case varDouble:
      return DoubleToText(std::get<varDouble>(value_));
    case varString:
      return std::get<varString>(value_);
    default:
      return std::to_string(ToInt64());
  }
}

}  // namespace rkdb
