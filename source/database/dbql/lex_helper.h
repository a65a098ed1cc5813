#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "database/dbql/string_provider.h"
#include "database/dbql/token.h"
#include "frame/errors.h"

namespace rkdb {

// The input of a scanner, and the search for the longest token.
//
// A scanner reads on for as long as some token may still come of it, and notes each match on the
// way. The last match wins, and what was read beyond it is pushed back. Every line arrives with a
// line feed at its end, and the end of the input reads as a zero.
class TLexHelper {
 public:
  // The limits of one token. Beyond them the scan ends with an `AssertionError`.
  static constexpr int kMaxMatches = 1024;
  static constexpr size_t kMaxPushBack = 2048;

  // What has been read of the current token; after `FindMatch`, exactly the token.
  std::string_view TokenText() const { return {buffer_.data() + start_, position_ - start_}; }

 protected:
  explicit TLexHelper(Ref<IStringProvider> provider) : provider_(std::move(provider)) {}

  void StartToken() {
    start_ = position_;
    match_ = TLexToken::END_OF_INPUT;
    match_length_ = 0;
    match_count_ = 0;
  }

  char PeekChar() { return position_ < buffer_.size() || ReadLine() ? buffer_[position_] : '\0'; }

  // Takes the next character into the token when it is `wanted`, or when `accepts` says so. Neither
  // may take the zero.
  bool ScanChar(char wanted) {
    return ScanChar([wanted](char c) { return c == wanted; });
  }
  template <class Predicate>
  bool ScanChar(Predicate accepts) {
    if (!accepts(PeekChar())) return false;
    ++position_;
    return true;
  }

  // Notes that the text read so far is a `token`.
  void PushMatch(TLexToken token) {
    Assert(++match_count_ <= kMaxMatches, "match stack overflow");
    match_ = token;
    match_length_ = position_ - start_;
  }

  // Goes back to the end of the last match and returns its token; `END_OF_INPUT` without one.
  TLexToken FindMatch();

 private:
  bool ReadLine();

  Ref<IStringProvider> provider_;
  std::string buffer_;  // reaches at least from the current token to the end of the last line read
  size_t start_ = 0;    // of the current token
  size_t position_ = 0;
  TLexToken match_ = TLexToken::END_OF_INPUT;
  size_t match_length_ = 0;
  int match_count_ = 0;
};

}  // namespace rkdb
