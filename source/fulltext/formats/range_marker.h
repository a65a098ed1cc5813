#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fulltext/formats/document_format.h"

namespace rkdb {

// Copies a document and writes a marker at each edge of its ranges. It knows where in the plain
// text the next edge lies; the format knows where that is in the document.
class RangeMarker {
 public:
  static constexpr size_t kNoEdge = SIZE_MAX;

  // It borrows all three.
  RangeMarker(std::string_view source, ITextRanges& ranges, std::string_view marker);

  // The plain-text position of the next start or end of a range; it never decreases.
  size_t NextEdge() const { return next_edge_; }

  // Writes that edge's marker at `source_position`, or at the end of a shorter document.
  void MarkEdgeAt(size_t source_position);

  // The marked document. A range that is still open ends with it.
  std::string Finish();

 private:
  void TakeNextRange();

  std::string_view source_;
  ITextRanges& ranges_;
  std::string_view open_marker_;
  std::string_view close_marker_;
  std::string result_;
  size_t copied_ = 0;  // characters of the source that are in the result
  int32_t next_range_ = 0;
  size_t next_edge_ = kNoEdge;
  size_t range_end_ = 0;
  bool in_range_ = false;
};

}  // namespace rkdb
