// Small conversions and helpers that every layer uses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rkdb {

using RkIntArray = std::vector<int32_t>;
using RkStrArray = std::vector<std::string>;

// True when the whole text is a number. A comma or the locale's separator may stand for the point.
bool TryStrToDouble(std::string_view text, double& value);

// True when the whole text is a decimal or hexadecimal number that fits 32 bits.
bool TryStrToInteger(std::string_view text, int32_t& value);

// The same, raising `SoftException` for any other text.
double StrToDoubleChecked(std::string_view text);
int32_t StrToIntegerChecked(std::string_view text);

// Replaces from left to right; what was put in is not searched again.
std::string StrReplaceAll(std::string_view text, std::string_view find,
                          std::string_view replacement);

constexpr int32_t IntMin(int32_t a, int32_t b) { return std::min(a, b); }
constexpr int32_t IntMax(int32_t a, int32_t b) { return std::max(a, b); }
constexpr int32_t IfThenInt(bool condition, int32_t a, int32_t b) { return condition ? a : b; }

inline std::string IfThenStr(bool condition, std::string_view a, std::string_view b) {
  return std::string(condition ? a : b);
}

inline void StrArrayAdd(RkStrArray& array, std::string text) { array.push_back(std::move(text)); }

// The size of a container that is known to be small, as the signed number that interfaces use.
template <class Container>
constexpr int32_t Count32(const Container& container) {
  return static_cast<int32_t>(std::size(container));
}

// A new identifier in its 38-character text form.
std::string CreateGUIDString();

// Whether the system can map files, as the load step `DetectOperatingSystem` found from its
// version number.
bool IsWinNT();
void DetectOperatingSystem();

// `file_name` with `ext` (".rkd") appended, unless it has that extension in any letter case.
std::string ForceFileExt(std::string_view file_name, std::string_view ext);
std::string ForceDatabaseExt(std::string_view file_name);

}  // namespace rkdb
