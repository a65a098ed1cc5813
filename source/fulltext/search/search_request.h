#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/object.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/conversions.h"
#include "fulltext/engine/objects/bit_id.h"

namespace rkdb {

// A caller's own settings for a search. A request only carries them.
class ISearchAltParams : public virtual IInterface {
 public:
  virtual std::string GetParam(std::string_view name) = 0;
};

inline constexpr int32_t kAllWords = -1;

// The words of a query, each with the numbers that it matched.
class ITextSearchRequest : public virtual IInterface {
 public:
  virtual int32_t GetCount() = 0;

  // Empty outside the list.
  virtual std::string GetWord(int32_t index) = 0;

  // The word's own set, which ends with the request; null beyond the list. A negative index, as
  // `kAllWords`, gives a new set with the matches of all words, or null when there are no words.
  virtual Ref<IRkBitArray> GetBits(int32_t index) = 0;

  virtual Ref<ISearchAltParams> GetAltParams() = 0;
};

class TTextSearchPreparedRequest40 final : public Implements<ITextSearchRequest> {
 public:
  explicit TTextSearchPreparedRequest40(Ref<ISearchAltParams> alt_params)
      : alt_params_(std::move(alt_params)) {}

  // Appends the word with a copy of `matches`, which may be null.
  void AddWord(std::string_view word, const Ref<IRkBitArray>& matches);

  int32_t GetCount() override { return Count32(words_); }
  std::string GetWord(int32_t index) override;
  Ref<IRkBitArray> GetBits(int32_t index) override;
  Ref<ISearchAltParams> GetAltParams() override { return alt_params_; }

 private:
  struct Word {
    std::string text;
    Ref<BitID> matches;
  };

  void BeforeDestruction() noexcept override;
  Ref<IRkBitArray> AllMatches() const;

  std::vector<Word> words_;
  Ref<ISearchAltParams> alt_params_;
};

}  // namespace rkdb
