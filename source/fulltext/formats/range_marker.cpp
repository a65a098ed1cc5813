/*
 * Builds the marked document from left to right: MarkEdgeAt copies the source up to an edge,
 * writes a marker and moves on to the next edge, and Finish copies the rest. Starts and ends
 * alternate, and in_range_ tells which comes next. Positions given to MarkEdgeAt must not
 * decrease, as the length to copy is an unsigned difference.
 */
#include "fulltext/formats/range_marker.h"

#include <algorithm>
#include <utility>

namespace rkdb {
namespace {

constexpr char kRangePlaceholder = '\x01';

}  // namespace

RangeMarker::RangeMarker(std::string_view source, ITextRanges& ranges, std::string_view marker)
    : source_(source), ranges_(ranges), close_marker_(marker) {
  if (const size_t split = marker.find(kRangePlaceholder); split != std::string_view::npos) {
    open_marker_ = marker.substr(0, split);
    close_marker_ = marker.substr(split + 1);
  }
  result_.reserve(source.size());
  TakeNextRange();
}

void RangeMarker::MarkEdgeAt(size_t source_position) {
  const size_t end = std::min(source_position, source_.size());
  result_ += source_.substr(copied_, end - copied_);
  copied_ = end;
  result_ += in_range_ ? close_marker_ : open_marker_;
  in_range_ = !in_range_;
  if (in_range_) {
    next_edge_ = range_end_;
  } else {
    TakeNextRange();
  }
}

std::string RangeMarker::Finish() {
  if (in_range_) MarkEdgeAt(source_.size());
  result_ += source_.substr(copied_);
  return std::move(result_);
}

void RangeMarker::TakeNextRange() {
  int32_t start = 0;
  int32_t length = 0;
  while (ranges_.GetRange(next_range_++, start, length)) {
    // After a range from 0 to 5, one that starts at 3 is skipped and one at 5 is taken. range_end_
    // is 0 at first, so negative starts are skipped too.
    if (std::cmp_less(start, range_end_)) continue;
    next_edge_ = static_cast<size_t>(start);
    range_end_ = next_edge_ + static_cast<size_t>(std::max(length, 0));
    return;
  }
  next_edge_ = kNoEdge;
}

}  // namespace rkdb
