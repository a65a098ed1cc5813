#pragma once

#include <cstdint>
#include <vector>

#include "frame/conversions.h"
#include "fulltext/formats/document_format.h"

namespace rkdb {

// A stretch of a plain text.
struct TTextRange {
  int32_t Start = 0;  // from 0
  int32_t Length = 0;

  friend bool operator==(const TTextRange&, const TTextRange&) = default;
};

using DocumentRelevanceArray = std::vector<TTextRange>;

// Ranges in any order, sorted for a format to mark.
class TTextRanges final : public Implements<ITextRanges> {
 public:
  explicit TTextRanges(DocumentRelevanceArray ranges);

  int32_t GetCount() override { return Count32(ranges_); }
  bool GetRange(int32_t index, int32_t& start, int32_t& length) override;

 private:
  DocumentRelevanceArray ranges_;
};

}  // namespace rkdb
