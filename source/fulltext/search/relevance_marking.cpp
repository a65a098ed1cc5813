/*
 * Finds the format, has the words of its plain text matched against the query, and lets the format
 * carry the resulting ranges back into the document.
 */
#include "fulltext/search/relevance_marking.h"

#include "fulltext/formats/document_format.h"
#include "fulltext/search/text_ranges.h"
#include "fulltext/search/text_search.h"

namespace rkdb {

void MarkDocumentRelevance(std::string_view document, std::string_view format_name,
                           std::string_view query, std::string_view marker, RkCharset charset,
                           std::string& result) {
  const Ref<IDocumentFormat> format = TTextDocumentFormatClass::FindFormat(format_name);
  if (!format) return;
  format->SetText(document);
  // `result` changes only once the arguments, which may view it, have served.
  try {
    const auto ranges = MakeRef<TTextRanges>(
        MarkText(format->GetPlainText(), query, nullptr, charset, Listing::kOnce));
    result = format->MarkRanges(*ranges, marker);
  } catch (...) {
    // The plain text belongs to `format`, so it is intact even when `document` is a view of
    // `result`.
    result = format->GetPlainText();
    throw;
  }
}

}  // namespace rkdb
