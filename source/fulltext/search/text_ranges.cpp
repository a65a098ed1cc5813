/*
 * Sorts ranges by their start once, at construction, then hands them out by index from 0; an index
 * out of range yields false and zeros.
 */
#include "fulltext/search/text_ranges.h"

#include <algorithm>
#include <utility>

namespace rkdb {

TTextRanges::TTextRanges(DocumentRelevanceArray ranges) : ranges_(std::move(ranges)) {
  std::ranges::sort(ranges_, {}, &TTextRange::Start);
}

bool TTextRanges::GetRange(int32_t index, int32_t& start, int32_t& length) {
  const bool exists = index >= 0 && index < GetCount();
  const TTextRange range = exists ? ranges_[index] : TTextRange{};
  start = range.Start;
  length = range.Length;
  return exists;
}

}  // namespace rkdb
