/*
 * Compares byte sequences, and reduces text to a set of letters with single separators between the
 * runs.
 */
#include "fulltext/engine/useful.h"

namespace rkdb {

int32_t FirstDifference(ByteView a, ByteView b) {
  const auto [in_a, in_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  // Counts from 1, so "abcd" and "abxd" give 3. If one is a prefix of the other, the result is 0,
  // as for equal input.
  return in_a == a.end() || in_b == b.end() ? 0 : static_cast<int32_t>(in_a - a.begin()) + 1;
}

std::string FilterByCharSet(std::string_view text, const TCharSet32& letters, char separator) {
  std::string result;
  for (const char c : text) {
    if (letters.Contains(static_cast<uint8_t>(c))) {
      result.push_back(c);
    } else if (!result.empty() && result.back() != separator) {
      result.push_back(separator);
    }
  }
  // A separator is added as soon as a run ends, so one may be left over at the end.
  if (result.ends_with(separator)) result.pop_back();
  return result;
}

}  // namespace rkdb
