/*
 * Keeps each query word with its own copy of the matched numbers and answers by index, where a
 * negative one builds the union of all copies; the copies are discarded when the request ends.
 */
#include "fulltext/search/search_request.h"

#include "fulltext/engine/objects/temp_container.h"
#include "storage/bitsets/persist_bit_array.h"

namespace rkdb {

void TTextSearchPreparedRequest40::AddWord(std::string_view word, const Ref<IRkBitArray>& matches) {
  words_.push_back({std::string(word), TempBitIDFrom(matches)});
}

std::string TTextSearchPreparedRequest40::GetWord(int32_t index) {
  return index >= 0 && index < GetCount() ? words_[index].text : std::string();
}

Ref<IRkBitArray> TTextSearchPreparedRequest40::GetBits(int32_t index) {
  if (index < 0) return AllMatches();
  if (index >= GetCount() || !words_[index].matches) return nullptr;
  return words_[index].matches->Bits();
}

void TTextSearchPreparedRequest40::BeforeDestruction() noexcept {
  for (Word& word : words_) QelDiscardAndNil(word.matches);
}

Ref<IRkBitArray> TTextSearchPreparedRequest40::AllMatches() const {
  if (words_.empty()) return nullptr;
  Ref<IRkBitArray> all = RkAllocTemporaryBitArray();
  for (const Word& word : words_) {
    // A word without a set adds nothing. When no word has one, the result is still a set, not
    // null.
    if (word.matches) all->Combine(word.matches->Bits(), boOr);
  }
  return all;
}

}  // namespace rkdb
