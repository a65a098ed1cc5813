/*
 * Checks how a charset splits and maps text into words, how it is stored as bytes, and how the
 * default is replaced. Scan writes each word with its start offset, so one string shows both. The
 * last test changes the shared default and sets it up again at its end.
 */
#include "words/word_scanner.h"

#include <gmock/gmock.h>

#include "platform/format.h"
#include "support/expectations.h"

namespace rkdb {
namespace {

// Each word as "word@start ".
std::string Scan(std::string_view text, const RkCharset& charset) {
  std::string words;
  ForEachWord(text, charset,
              [&](std::string_view word, size_t start) { words += Format("%s@%d ", word, start); });
  return words;
}

TEST(WordScannerTest, TheDefaultTableKnowsLatinLettersAndDigits) {
  const RkCharset& charset = RkDefaultCharset();
  EXPECT_EQ(Scan("Hello, World_2024!\xE9", charset), "Hello@0 World@7 2024@13 ");
  // A word is cut at 32 characters, and the other 8 are skipped, not taken as a new word.
  EXPECT_EQ(Scan(std::string(40, 'a') + " b", charset), std::string(32, 'a') + "@0 b@41 ");
  EXPECT_EQ(Scan("", charset), "");
  EXPECT_EQ(charset.FoldMap['Q'], 'q');
}

TEST(WordScannerTest, InnerCharactersNeitherStartNorEndAWord) {
  const RkCharset charset = RkBuildCharset("Aabcemil", "a", "", ".-", 64);
  // Two inner characters in a row split a--b, yet a '-' that ends the text stays in abc-.
  EXPECT_EQ(Scan("e-mAil. -abc a--b abc-", charset), "e-mail@0 abc@9 a@13 b@16 abc-@18 ");
}

TEST(CharsetTest, IsStoredMemberByMember) {
  StoredCharset stored = StoreCharset(RkBuildCharset("A", "B", "c", "-", 64));
  // Two 32-byte bit sets, two 256-byte maps and 4 more bytes make 580. 'A' is 65, so it is bit 1
  // of byte 8.
  std::string expected(580, '\0');
  expected['A' / 8] = 1 << 'A' % 8;
  expected[32 + '-' / 8] = 1 << '-' % 8;
  expected[64 + 'A'] = 'B';
  expected[64 + '-'] = '-';
  // Folding starts from the mapped 'B', not from 'A'.
  expected[320 + 'B'] = 'c';
  expected[576] = 64;
  EXPECT_EQ(AsChars(stored), expected);

  stored[577] = std::byte{1};
  EXPECT_THROW(LoadCharset(stored), Exception);
}

TEST(CharsetTest, TheDefaultIsReplacedWholeOrNotAtAll) {
  RkDBSetDefaultCharset("ab", "", "", "-");
  RkDBSetDefaultCharset("ab", "", "", ".");
  EXPECT_THROW(RkDBSetDefaultCharset("xyz", "", "", nullptr), Exception);
  EXPECT_EQ(Scan("a.b a-b xA", RkDefaultCharset()), "a.b@0 a@4 b@6 ");
  InitDefaultCharset();
}

}  // namespace
}  // namespace rkdb
