/*
 * Maps a text byte by byte to canonical characters and collects words from them in a fixed buffer,
 * each call resuming at `Position` and adding to what the buffer still holds.
 */
#include "words/word_scanner.h"

#include <utility>

#include "frame/errors.h"

namespace rkdb {
namespace {

bool WordEndsIn(const RkWordScanner& scanner, const TCharSet32& chars) {
  return scanner.WordLen != 0 && chars.Contains(scanner.Word().back());
}

bool BelongsToWord(const RkWordScanner& scanner, uint8_t c) {
  const RkCharset& charset = scanner.Charset;
  return charset.WordChars.Contains(c) ||
         (charset.InnerChars.Contains(c) && WordEndsIn(scanner, charset.WordChars));
}

}  // namespace

void RkInitWordScanner(std::string_view text, const RkCharset& charset, RkWordScanner& scanner) {
  CheckRange(charset.MaxWordLen, 1, kLongestWord);
  scanner.ClearWord();
  scanner.Text = text;
  scanner.Charset = charset;
  scanner.Position = 0;
}

void RkInitWordScannerStr(std::string text, const RkCharset& charset, RkWordScanner& scanner) {
  scanner.TextHolder = std::move(text);
  // The view must be taken of the holder, after the move, since `text` is gone when this returns.
  RkInitWordScanner(scanner.TextHolder, charset, scanner);
}

bool RkNextWord(RkWordScanner& scanner) {
  scanner.WordEnd = scanner.Position;
  for (size_t i = scanner.Position; i < scanner.Text.size(); ++i) {
    const uint8_t c = scanner.Charset.CanonicalMap[static_cast<uint8_t>(scanner.Text[i])];
    if (BelongsToWord(scanner, c)) {
      // `WordEnd` stays at the last character stored: "abcdef" cut to 3 leaves it at 2, so the
      // word starts at 2 + 1 - 3 = 0.
      if (std::cmp_greater_equal(scanner.WordLen, scanner.Charset.MaxWordLen)) continue;
      scanner.WordBuffer[scanner.WordLen++] = static_cast<char>(c);
      scanner.WordEnd = i;
      continue;
    }
    // An inner character that is no letter was taken right after a letter, so one step back is
    // enough.
    if (WordEndsIn(scanner, scanner.Charset.InnerChars)) {
      --scanner.WordLen;
      --scanner.WordEnd;
    }
    if (scanner.WordLen != 0) {
      scanner.Position = i + 1;
      return true;
    }
  }
  scanner.Position = scanner.Text.size();
  return false;
}

}  // namespace rkdb
