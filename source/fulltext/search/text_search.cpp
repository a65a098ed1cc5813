/*
 * Finds where the words of a query stand in a text by building a short-lived index of that text
 * and searching it. MarkText has IndexWords number the words and list their places, PrepareRequest
 * turns each query word into a set of matching numbers, and TakeRanges turns the numbers back into
 * places. PrepareRequest works on whatever index it is given, so it can also search a stored one.
 */
#include "fulltext/search/text_search.h"

#include <cstdint>
#include <utility>

#include "frame/errors.h"
#include "fulltext/engine/objects/temp_container.h"
#include "fulltext/search/words_database.h"
#include "words/word_scanner.h"

namespace rkdb {
namespace {

constexpr std::string_view kPatternMarks = "~#*";
constexpr int32_t kMarkingMemKB = 300;

bool IsStopWord(const Ref<IStopWords>& stop_words, std::string_view word) {
  return stop_words && stop_words->IsStopWord(word);
}

Ref<TQelIndexV01> NewTempIndex(const RkCharset& charset) {
  auto index = MakeRef<TQelIndexV01>(uint8_t{0}, TempContainer(), 0);
  index->SetCharset(charset.WordChars | charset.InnerChars, &charset.FoldMap, false);
  return index;
}

// Posts the n-th word of `text` under the number n, and returns where each stands.
DocumentRelevanceArray IndexWords(std::string_view text, const Ref<TQelIndexV01>& index,
                                  const Ref<IStopWords>& stop_words, const RkCharset& charset) {
  const auto words = MakeRef<TWordsDatabase40>(nullptr, index, kMarkingMemKB);
  DocumentRelevanceArray occurrences;
  ForEachWord(text, charset, [&](std::string_view word, size_t start) {
    // A stop word gets neither a number nor an element, which keeps the two in step. In "the red
    // fox" with "the" as a stop word, "red" gets number 1 and element 0, {4, 3}, and "fox" gets
    // number 2 and element 1, {8, 3}.
    if (IsStopWord(stop_words, word)) return;
    words->AddWord(word);
    occurrences.push_back({static_cast<int32_t>(start), Count32(word)});
  });
  // Without this, a search would miss the postings still in the buffer.
  words->Flush();
  return occurrences;
}

// Empties `matches`, which may be null, and appends the occurrences that it names to `ranges`.
void TakeRanges(const DocumentRelevanceArray& occurrences, const Ref<IRkBitArray>& matches,
                DocumentRelevanceArray& ranges) {
  for (int32_t number = 0; matches && matches->PopFirst(number);) {
    CheckRange(number, 1, Count32(occurrences));
    ranges.push_back(occurrences[number - 1]);
  }
}

}  // namespace

RkStrArray QueryWords(std::string_view query, RkCharset charset) {
  // The set was passed by value, so the marks become letters for this query only.
  RkAddWordChars(charset, kPatternMarks);
  RkStrArray words;
  ForEachWord(query, charset, [&](std::string_view word, size_t /*start*/) {
    if (word.find_first_not_of(kPatternMarks) != std::string_view::npos) words.emplace_back(word);
  });
  return words;
}

Ref<ITextSearchRequest> PrepareRequest(std::string_view query,
                                       const Ref<ISearchAltParams>& alt_params,
                                       const TPercentCallBack& progress, TQelIndexV01& index,
                                       const Ref<IStopWords>& stop_words,
                                       const RkCharset& charset) {
  auto request = MakeRef<TTextSearchPreparedRequest40>(alt_params);
  for (const std::string& word : QueryWords(query, charset)) {
    // The word is tested with its marks, as in "the*".
    if (IsStopWord(stop_words, word)) continue;
    const Ref<IRkBitArray> matches = index.Search(word, progress);
    if (!matches) return nullptr;
    request->AddWord(word, matches);
  }
  return request;
}

DocumentRelevanceArray RequestRanges(const DocumentRelevanceArray& occurrences,
                                     ITextSearchRequest& request) {
  DocumentRelevanceArray ranges;
  for (int32_t word = 0; word < request.GetCount(); ++word) {
    TakeRanges(occurrences, request.GetBits(word), ranges);
  }
  return ranges;
}

DocumentRelevanceArray MarkText(std::string_view text, std::string_view query,
                                const Ref<IStopWords>& stop_words, const RkCharset& charset,
                                Listing listing) {
  // Starts and lengths are kept as int32_t.
  RaiseFmtIf(text.size() > INT32_MAX, "Text too large to mark: %d", text.size());
  Ref<TQelIndexV01> index = NewTempIndex(charset);
  const DocumentRelevanceArray occurrences = IndexWords(text, index, stop_words, charset);
  const auto request = PrepareRequest(query, nullptr, {}, *index, stop_words, charset);
  // Discarded before the null check, so that both ways out leave the temporary container empty.
  // The rest needs only the occurrences and the request's sets.
  QelDiscard(std::move(index));
  if (!request) return {};
  if (listing == Listing::kPerQueryWord) return RequestRanges(occurrences, *request);
  DocumentRelevanceArray ranges;
  // A set holds a number once, however many query words match it.
  TakeRanges(occurrences, request->GetBits(kAllWords), ranges);
  return ranges;
}

}  // namespace rkdb
