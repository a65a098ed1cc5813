// Answers word patterns from the sets that an index keeps under its character keys.
#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_file.h>

#include <cstdint>
#include <string_view>

#include "words/charset.h"
#include "words/pattern.h"

namespace rkdb {

// What a search needs of an index. It holds on to no set of the index, so a progress callback is
// free to change them.
class CharKeySets {
 public:
  // Whether the key has a set, be it an empty one.
  virtual bool HasKey(int32_t key) = 0;

  // Combines the set of a key that has one into `target`.
  virtual void CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) = 0;

  // An empty set in the temporary storage.
  virtual Ref<IRkBitArray> NewSet() = 0;

 protected:
  ~CharKeySets() = default;
};

// An index as a search sees it.
struct SearchSource {
  CharKeySets& Sets;
  const TCharMap& FoldMap;

  // The last position that a piece behind a star may take up, its end marker included.
  int32_t Reach = kLongestWord;

  // When the sets hold entries (see entry_chains.h): the row of each, for the result to hold rows.
  Ref<IRkDataFile> EntryRows = nullptr;

  // Whether progress hears of one more character after a start position has run out of matches.
  bool ReportsStepAfterLastMatch = false;
};

// What matches every piece of the pattern, each on its own. Null when `progress` stops the search,
// and when the pattern has no pieces.
Ref<IRkBitArray> SearchPattern(const SearchSource& source, std::string_view pattern,
                               const TPercentCallBack& progress);

// What matches one piece; null when stopped. Without an edit, "?" stands for any character.
Ref<IRkBitArray> SearchPiece(const SearchSource& source, const PatternPiece& piece,
                             const TPercentCallBack& progress);

}  // namespace rkdb
