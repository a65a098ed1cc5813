/*
 * Cuts a borrowed text into lines by moving one view forward, so no character is copied.
 */
#include "database/dbql/string_provider.h"

#include <algorithm>

namespace rkdb {

bool TTextStringProvider::GetNextLine(std::string_view& line) {
  if (rest_.empty()) return false;
  const auto end = std::ranges::find_if(rest_, [](char c) { return c == '\r' || c == '\n'; });
  line = {rest_.begin(), end};
  rest_.remove_prefix(line.size());
  // CR goes before LF, so CR LF is one break, but LF CR is two.
  if (rest_.starts_with('\r')) rest_.remove_prefix(1);
  if (rest_.starts_with('\n')) rest_.remove_prefix(1);
  return true;
}

}  // namespace rkdb
