#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "words/charset.h"

namespace rkdb {

// The state of a walk over the words of a text. It allocates nothing.
struct RkWordScanner {
  RkWordScanner() = default;
  RkWordScanner(const RkWordScanner&) = delete;
  RkWordScanner& operator=(const RkWordScanner&) = delete;

  // The word collected so far, in canonical characters, and where in the text it starts.
  std::string_view Word() const { return {WordBuffer.data(), WordLen}; }
  size_t WordStart() const { return WordEnd + 1 - WordLen; }
  void ClearWord() { WordLen = 0; }

  std::array<char, kLongestWord> WordBuffer{};
  size_t WordLen = 0;
  std::string_view Text;
  RkCharset Charset;
  size_t Position = 0;     // of the next character to scan
  std::string TextHolder;  // owns `Text` when the scanner was given a string to keep
  size_t WordEnd = 0;      // of the last character taken into the word
};

// Starts a walk over a text that outlives it, or over one that the scanner keeps.
void RkInitWordScanner(std::string_view text, const RkCharset& charset, RkWordScanner& scanner);
void RkInitWordScannerStr(std::string text, const RkCharset& charset, RkWordScanner& scanner);

// Appends the next word to the scanner's, which the caller takes and clears. False at the end of
// the text, where a last word may have been collected too. The rest of an overlong word is dropped.
bool RkNextWord(RkWordScanner& scanner);

// Calls `visit(word, start)` for each word of `text`.
template <class Visit>
void ForEachWord(std::string_view text, const RkCharset& charset, Visit&& visit) {
  RkWordScanner scanner;
  RkInitWordScanner(text, charset, scanner);
  for (bool more = true; more; scanner.ClearWord()) {
    more = RkNextWord(scanner);
    if (scanner.WordLen != 0) visit(scanner.Word(), scanner.WordStart());
  }
}

}  // namespace rkdb
