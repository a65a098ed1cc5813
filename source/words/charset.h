// What words are made of, in a code page of single bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/bytes.h"

namespace rkdb {

// A set of byte values, stored as it is: c is a member when bit c % 8 of byte c / 8 is set.
struct TCharSet32 {
  std::array<uint8_t, 32> Bits{};

  constexpr bool Contains(uint8_t c) const { return (Bits[c / 8] >> (c % 8) & 1) != 0; }
  constexpr void Include(uint8_t c) { Bits[c / 8] |= static_cast<uint8_t>(1 << (c % 8)); }
  constexpr void Exclude(uint8_t c) { Bits[c / 8] &= static_cast<uint8_t>(~(1 << (c % 8))); }

  friend constexpr TCharSet32 operator|(TCharSet32 a, const TCharSet32& b) {
    for (size_t i = 0; i < a.Bits.size(); ++i) a.Bits[i] |= b.Bits[i];
    return a;
  }

  friend bool operator==(const TCharSet32&, const TCharSet32&) = default;
};

using TCharMap = std::array<uint8_t, 256>;

inline constexpr int32_t kLongestWord = 255;

struct RkCharset {
  TCharSet32 WordChars;     // the letters
  TCharSet32 InnerChars;    // may follow a letter inside a word, but neither start nor end one
  TCharMap CanonicalMap{};  // how a character is written in a word; 0 for a separator
  TCharMap FoldMap{};       // the case-free form of a canonical character; 0 when it has none
  int32_t MaxWordLen = 0;   // 1 to `kLongestWord`

  friend bool operator==(const RkCharset&, const RkCharset&) = default;
};

// The stored form: the members back to back.
inline constexpr size_t kStoredCharsetSize = 580;
using StoredCharset = std::array<std::byte, kStoredCharsetSize>;

StoredCharset StoreCharset(const RkCharset& charset);

// Raises when the stored word length is out of range.
RkCharset LoadCharset(const StoredCharset& stored);

// The i-th of `letters` is written as the i-th of `map1` (itself, once `map1` has run out) and
// folds to the i-th of `map2` (nothing, once that has). `extra` gives the inner characters.
RkCharset RkBuildCharset(std::string_view letters, std::string_view map1, std::string_view map2,
                         std::string_view extra, int32_t max_word_len);

// Makes each of `chars` a letter that is written as itself.
void RkAddWordChars(RkCharset& charset, std::string_view chars);

// The table that marking uses and new string indexes copy. It has no lock: the host replaces it
// before other threads use the library.
const RkCharset& RkDefaultCharset();
void SetDefaultCharset(std::string_view letters, std::string_view map1, std::string_view map2,
                       std::string_view extra);

// The load step: Latin letters and digits, folded to lower case.
void InitDefaultCharset();

}  // namespace rkdb
