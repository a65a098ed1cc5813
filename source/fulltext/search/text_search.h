// From a query to the words that it matches, in an index or in one text.
#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/object.h>

#include <cstdint>
#include <string_view>

#include "frame/conversions.h"
#include "fulltext/engine/indexes/char_position_index.h"
#include "fulltext/search/search_request.h"
#include "fulltext/search/text_ranges.h"
#include "words/charset.h"

namespace rkdb {

// Words to be ignored. Wherever they are asked for, null stands for none.
class IStopWords : public virtual IInterface {
 public:
  virtual bool IsStopWord(std::string_view word) = 0;
};

// The patterns of a query in their order: its words, in which "~", "#" and "*" count as letters,
// but for those that have no other.
RkStrArray QueryWords(std::string_view query, RkCharset charset);

// Searches `index` for each word of the query; null when `progress` stops a search.
Ref<ITextSearchRequest> PrepareRequest(std::string_view query,
                                       const Ref<ISearchAltParams>& alt_params,
                                       const TPercentCallBack& progress, TQelIndexV01& index,
                                       const Ref<IStopWords>& stop_words, const RkCharset& charset);

// Element n - 1 of `occurrences` for each match n, word after word. It empties the request's sets.
DocumentRelevanceArray RequestRanges(const DocumentRelevanceArray& occurrences,
                                     ITextSearchRequest& request);

// How often a word of the text is listed.
enum class Listing : uint8_t {
  kPerQueryWord,  // as by `RequestRanges`
  kOnce,          // in text order, so that the list is never longer than the text
};

// Where the query's words stand in `text`. It indexes the text in the temporary container, and
// leaves nothing there.
DocumentRelevanceArray MarkText(std::string_view text, std::string_view query,
                                const Ref<IStopWords>& stop_words, const RkCharset& charset,
                                Listing listing = Listing::kPerQueryWord);

}  // namespace rkdb
