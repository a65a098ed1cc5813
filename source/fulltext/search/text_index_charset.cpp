#include "fulltext/search/text_index_charset.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rkdb {
namespace {

// `count` letters in a row, with the first of their canonical and of their folded forms.
struct LetterRun {
  uint8_t first;
  uint8_t canonical;
  uint8_t folded;
  int count = 1;
};

constexpr LetterRun kLetters[] = {
    {224, 224, 224, 32},  // а to я
    {192, 192, 224, 32},  // А to Я
    {'a', 'a', 'a', 26},  // a to z
    {'A', 'A', 'a', 26},  // A to Z
    {'0', '0', '0', 10},  // 0 to 9
    {184, 229, 229},      // ё is written as е
    {168, 197, 229},      // Ё as Е
    {162, 162, 162},      // ў
    {161, 161, 162},      // Ў
    {179, 'i', 'i'},      // і is written as the Latin letter
    {178, 'I', 'i'},      // І too
};
constexpr std::string_view kInnerChars = "@.-/\\'_";
constexpr int32_t kMaxWordLen = 64;

constinit RkCharset text_index_charset;

}  // namespace

const RkCharset& TextIndexCharset() { return text_index_charset; }

void InitTextIndexCharset() {
  std::string letters;
  std::string canonical;
  std::string folded;
  for (const LetterRun& run : kLetters) {
    for (int i = 0; i < run.count; ++i) {
      letters.push_back(static_cast<char>(run.first + i));
      canonical.push_back(static_cast<char>(run.canonical + i));
      folded.push_back(static_cast<char>(run.folded + i));
    }
  }
  text_index_charset = RkBuildCharset(letters, canonical, folded, kInnerChars, kMaxWordLen);
}

}  // namespace rkdb
