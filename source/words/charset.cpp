/*
 * Builds character tables from parallel strings, converts them to and from their stored bytes, and
 * keeps one default set for the process. The default has to be initialised before its letters can
 * be looked up.
 */
#include "words/charset.h"

#include <bit>

#include "frame/errors.h"

namespace rkdb {
namespace {

// No padding, so that the members in memory are the stored form.
static_assert(sizeof(RkCharset) == kStoredCharsetSize);

constexpr int32_t kDefaultMaxWordLen = 32;
constexpr std::string_view kDefaultLetters =
    "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM1234567890";
constexpr std::string_view kDefaultFolded =
    "qwertyuiopasdfghjklzxcvbnmqwertyuiopasdfghjklzxcvbnm1234567890";

constinit RkCharset default_charset;

}  // namespace

StoredCharset StoreCharset(const RkCharset& charset) {
  return std::bit_cast<StoredCharset>(charset);
}

RkCharset LoadCharset(const StoredCharset& stored) {
  const auto charset = std::bit_cast<RkCharset>(stored);
  // Stored bytes can hold any number here, so the length is checked before the charset is handed
  // out.
  CheckRange(charset.MaxWordLen, 1, kLongestWord);
  return charset;
}

RkCharset RkBuildCharset(std::string_view letters, std::string_view map1, std::string_view map2,
                         std::string_view extra, int32_t max_word_len) {
  CheckRange(max_word_len, 1, kLongestWord);
  RkCharset charset;
  for (size_t i = 0; i < letters.size(); ++i) {
    const uint8_t letter = letters[i];
    const uint8_t canonical = i < map1.size() ? map1[i] : letters[i];
    charset.CanonicalMap[letter] = canonical;
    // Folding is looked up by the canonical character, not the letter as written. In the default
    // set, `Q` at index 26 maps to itself and folds to `q`. Past the end of `map2` the entry is 0,
    // which means no folded form.
    charset.FoldMap[canonical] = i < map2.size() ? map2[i] : '\0';
    charset.WordChars.Include(letter);
  }
  for (const uint8_t c : extra) {
    charset.CanonicalMap[c] = c;
    charset.InnerChars.Include(c);
  }
  charset.MaxWordLen = max_word_len;
  return charset;
}

void RkAddWordChars(RkCharset& charset, std::string_view chars) {
  for (const uint8_t c : chars) {
    charset.CanonicalMap[c] = c;
    charset.WordChars.Include(c);
  }
}

// Callers get the shared object, so a reference they keep shows a later `SetDefaultCharset`.
const RkCharset& RkDefaultCharset() { return default_charset; }

void SetDefaultCharset(std::string_view letters, std::string_view map1, std::string_view map2,
                       std::string_view extra) {
  default_charset = RkBuildCharset(letters, map1, map2, extra, kDefaultMaxWordLen);
}

void InitDefaultCharset() {
  SetDefaultCharset(kDefaultLetters, kDefaultLetters, kDefaultFolded, "");
}

}  // namespace rkdb
