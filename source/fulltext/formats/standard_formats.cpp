/*
 * Implements marking for HTML and plain text, and enters both under their extensions. Each gives a
 * RangeMarker the place in the document for every edge it asks about. HTML finds it by reading the
 * source again with the same kind of reader that made the plain text, so the positions agree; in
 * plain text the two positions are the same.
 */
#include "fulltext/formats/standard_formats.h"

#include <utility>

#include "fulltext/formats/html_reader.h"
#include "fulltext/formats/range_marker.h"

namespace rkdb {
namespace {

template <class DocumentFormat>
class FormatFactory final : public TTextDocumentFormatClass {
 public:
  Ref<IDocumentFormat> CreateFormat(std::string_view /*ext*/) const override {
    return MakeRef<DocumentFormat>();
  }
};

using THtmlFileFormat = FormatFactory<HtmlDocumentFormat>;
using TTextFileFormat = FormatFactory<TextDocumentFormat>;

// The registry keeps pointers to these factories, so they must outlive it.
constexpr THtmlFileFormat kHtmlFileFormat;
constexpr TTextFileFormat kTextFileFormat;

}  // namespace

void HtmlDocumentFormat::SetText(std::string_view text) {
  std::string plain_text;
  plain_text.reserve(text.size());
  for (HtmlReader reader(text); reader.Next();) plain_text += reader.Character();
  // Both strings are built before a member changes, so `text` may view either of them.
  source_ = std::string(text) + ' ';
  plain_text_ = std::move(plain_text);
}

std::string HtmlDocumentFormat::MarkRanges(ITextRanges& ranges, std::string_view marker) {
  RangeMarker marked(source_, ranges, marker);
  HtmlReader reader(source_);
  // A range over the whole of "cat" ends at position 3, which is the appended blank. One position
  // can hold several edges, as when a range starts where the last one ends.
  for (size_t position = 0; marked.NextEdge() != RangeMarker::kNoEdge && reader.Next();
       ++position) {
    while (marked.NextEdge() == position) marked.MarkEdgeAt(reader.SourcePosition());
  }
  return marked.Finish();
}

std::string TextDocumentFormat::MarkRanges(ITextRanges& ranges, std::string_view marker) {
  RangeMarker marked(text_, ranges, marker);
  while (marked.NextEdge() != RangeMarker::kNoEdge) marked.MarkEdgeAt(marked.NextEdge());
  return marked.Finish();
}

void RegisterStandardFormats() {
  kHtmlFileFormat.Register({"htm", "html", "shtml"});
  kTextFileFormat.Register({"txt"});
}

}  // namespace rkdb
