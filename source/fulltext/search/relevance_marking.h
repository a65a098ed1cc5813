#pragma once

#include <string>
#include <string_view>

#include "words/charset.h"

namespace rkdb {

// Sets `result` to the document with every word that matches a word of `query` wrapped in `marker`.
// A format name that is not registered leaves `result` untouched, and a failure in the search
// leaves the document's plain text there. Any of the texts may be a view of `result`.
void MarkDocumentRelevance(std::string_view document, std::string_view format_name,
                           std::string_view query, std::string_view marker, RkCharset charset,
                           std::string& result);

}  // namespace rkdb
