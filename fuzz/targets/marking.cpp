// The parts of an input are a document, a query and a marker. Each format marks them.
#include <string>

#include "target.h"

namespace rkdb {
namespace {

Inputs MakeSeeds() {
  return {
      JoinParts({"Call me Ishmael. Some years ago, x-y 12 \xA8\xEB\xEA\xE0",
                 "call #Ishmael ~yeers s*e *go m? *hma* x-y \xE5\xEB\xEA\xE0", "[\1]"}),
      JoinParts({"<html><head><title>Whale</title><style>p {}</style><script>if (a<b) whale()"
                 "</script></head><body><!-- whale --><p class='a>b'>A wh<b>al</b>e &amp; "
                 "&lt;her&gt;&nbsp;&quot;calf&#33;<br/></p></body></html>",
                 "whale calf h*", "<i>\1</i>"}),
      JoinParts({std::string(300, 'a') + " a aa", "~" + std::string(70, 'a') + " a* ??", "\1\1"}),
  };
}

// Bytes that mark nothing else when the document has none of them.
constexpr std::string_view kPlainMarker = "\x02\1\x03";

std::string WithoutMarkers(std::string text) {
  std::erase_if(text, [](char c) { return c == kPlainMarker[0] || c == kPlainMarker[2]; });
  return text;
}

// Markers are all that marking adds; HTML also gets a blank at its end.
void RequireOnlyMarkersAdded(std::string_view document, std::string_view format,
                             std::string_view query) {
  if (document.find_first_of("\x02\x03") != document.npos) return;
  std::string result;
  RkDBMarkDocumentRelevance(document, format, query, kPlainMarker, result);
  const std::string expected = std::string(document) + (format == "txt" ? "" : " ");
  Require(WithoutMarkers(result) == expected, "marking changes nothing but adds markers");
}

void Run(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, 3);
  // Copies, so that a read beyond one part is not taken for a read of the next.
  const std::vector<char> document(parts[0].begin(), parts[0].end());
  const std::vector<char> query(parts[1].begin(), parts[1].end());
  for (const std::string_view format : {"txt", "html"}) {
    std::string result;
    RkDBMarkDocumentRelevance({document.data(), document.size()}, format,
                              {query.data(), query.size()}, parts[2], result);
    Require(result.size() >= document.size(), "marking only adds to a document");
    RequireOnlyMarkersAdded({document.data(), document.size()}, format,
                            {query.data(), query.size()});
  }
}

}  // namespace

const FuzzTarget kMarkingTarget{"marking", MakeSeeds, Run};

}  // namespace rkdb
