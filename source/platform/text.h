// Letter case and numbers in byte strings, the same in every locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rkdb {

// These three know the letters A to Z only.
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

// The whole text as an integer of that width: blanks, a sign, then decimal digits, or hexadecimal
// ones after "$", "x" or "0x". Hexadecimal digits may fill the sign bit.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);

// The whole text as a double: blanks, a sign, digits with at most one ".", and an exponent.
std::optional<double> ParseDouble(std::string_view text);

// Up to 15 significant digits: "1.5", "1E20", "2.5E-7".
std::string DoubleToText(double value);

}  // namespace rkdb
