// The keys under which a pattern index files a text: for each position, one for the character as
// it is written and one for its folded form. Character 0 marks the end of a word.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "words/charset.h"

namespace rkdb {

inline constexpr char kEndMarker = '\0';

// Positions count from 1, and those this far apart share their keys.
inline constexpr size_t kKeyPositions = 256;

constexpr int32_t MakeCharKey(uint8_t c, size_t position, bool exact) {
  constexpr int kPositionShift = 16;
  constexpr int32_t kExactFlag = 1 << 28;
  return c | static_cast<int32_t>(position % kKeyPositions) << kPositionShift |
         (exact && c != kEndMarker ? kExactFlag : 0);
}

// The key that finds `c` at `position`: in any case, unless `exact` or it has no folded form.
constexpr int32_t SearchKey(uint8_t c, size_t position, bool exact, const TCharMap& fold) {
  const bool as_written = c != kEndMarker && (exact || fold[c] == 0);
  return MakeCharKey(as_written ? c : fold[c], position, as_written);
}

// Calls `visit(key)` for the exact key of a character, then for its folded key if it has one.
template <class Visit>
void ForEachCharKey(uint8_t c, size_t position, const TCharMap& fold, Visit&& visit) {
  visit(MakeCharKey(c, position, true));
  if (fold[c] != 0) visit(MakeCharKey(fold[c], position, false));
}

// The same for each character of a text that holds its own end markers.
template <class Visit>
void ForEachTextKey(std::string_view text, const TCharMap& fold, Visit&& visit) {
  for (size_t i = 0; i < text.size(); ++i) ForEachCharKey(text[i], i + 1, fold, visit);
}

// The same for each character of a word, and for the end marker behind it.
template <class Visit>
void ForEachWordKey(std::string_view word, const TCharMap& fold, Visit&& visit) {
  ForEachTextKey(word, fold, visit);
  ForEachCharKey(kEndMarker, word.size() + 1, fold, visit);
}

// Calls `post(key, false)` and then `post(key, true)` so as to turn the keys of one text into those
// of another. Positions at which the two agree are left alone, unless they share a changed key.
template <class Post>
void ForEachKeyChange(std::string_view old_text, std::string_view new_text, const TCharMap& fold,
                      Post&& post) {
  std::bitset<kKeyPositions> cleared;
  for (size_t i = 0; i < old_text.size(); ++i) {
    if (i < new_text.size() && old_text[i] == new_text[i]) continue;
    ForEachCharKey(old_text[i], i + 1, fold, [&](int32_t key) { post(key, false); });
    cleared[i % kKeyPositions] = true;
  }
  for (size_t i = 0; i < new_text.size(); ++i) {
    if (i < old_text.size() && !cleared[i % kKeyPositions]) continue;
    ForEachCharKey(new_text[i], i + 1, fold, [&](int32_t key) { post(key, true); });
  }
}

}  // namespace rkdb
