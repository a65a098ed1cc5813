/*
 * Builds, at compile time, byte tables that translate text of code page 1251 into other code pages
 * or into lower case, and sets of the letters in several of them. The tables rest on strings
 * matched by position, so the order and length of each string matter. The only state that changes
 * at run time is the blank date text: `InitBlankDateText` must run before `BlankDateText` gives
 * anything but zero bytes.
 */
#include "fulltext/engine/code_pages.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "fulltext/engine/useful.h"
#include "platform/process.h"

namespace rkdb {
namespace {

constexpr size_t kFirstNonAscii = 0x80;
constexpr size_t kFirstCyrCapital = 0xC0;

// Signs that each conversion replaces alike: quotes, dashes and other typography.
constexpr std::string_view kReplacedSigns =
    "\x82\x91\x92\x84\x93\x94\x85\x89\x8B\xAB\x9B\xBB\x96\x97\xAD\x99"
    "\xA9\xAE\xB1\xB2\xB3\x95\xA7\xB6";
// Matched by position with `kReplacedSigns`: the eighth sign there, 0x89, becomes the eighth
// character here, '%'. A sign added to one string needs its partner in the other.
constexpr std::string_view kReplacements = "'''\"\"\":%<<>>---TcR+Ii\x07\x15\x14";

// The letters and signs outside the main alphabet that some of the code pages have.
constexpr std::string_view kOwnSigns =
    "\xA8\xB8\x86\x87\xA0\xA1\xA2\xA4\xA6\xAA\xAC\xAF\xB0\xB5\xB7\xB9\xBA\xBF";

constexpr TCharMap IdentityMap() {
  TCharMap map{};
  std::iota(map.begin(), map.end(), 0);
  return map;
}

constexpr void MapEach(TCharMap& map, std::string_view from, std::string_view to) {
  // The cast keeps bytes from 0x80 up from becoming negative indexes where `char` is signed. `at`
  // throws when `to` is too short, which in a constant expression stops the build; a `to` that is
  // too long goes unnoticed.
  for (size_t i = 0; i < from.size(); ++i) map[static_cast<uint8_t>(from[i])] = to.at(i);
}

// Takes the other code page's bytes for the 32 capitals and 32 small letters, and for `kOwnSigns`.
constexpr TCharMap ConversionTable(std::string_view alphabet, std::string_view own_signs) {
  TCharMap table = IdentityMap();
  // Every byte from 0x80 to 0xBF starts as '?', and the two `MapEach` calls below then overwrite
  // those that have an equivalent. Filling later would wipe out their work. ASCII stays as it is.
  std::fill(table.begin() + kFirstNonAscii, table.begin() + kFirstCyrCapital, '?');
  // The alphabet must be 64 bytes long to cover 0xC0 to 0xFF exactly. It lists the capitals first,
  // the reverse of `CyrLetters`.
  std::copy(alphabet.begin(), alphabet.end(), table.begin() + kFirstCyrCapital);
  MapEach(table, kReplacedSigns, kReplacements);
  MapEach(table, kOwnSigns, own_signs);
  return table;
}

constexpr CyrLetters LettersOf(std::string_view text) {
  CyrLetters letters{};
  std::copy(text.begin(), text.end(), letters.begin());
  return letters;
}

// The view borrows the letters, as do `Small` and `Capitals`, so it must not outlive them.
constexpr std::string_view Both(const CyrLetters& letters) {
  return {letters.data(), letters.size()};
}
constexpr std::string_view Small(const CyrLetters& letters) {
  return Both(letters).substr(0, kCyrAlphabetSize);
}
constexpr std::string_view Capitals(const CyrLetters& letters) {
  return Both(letters).substr(kCyrAlphabetSize);
}

// Takes the letters by value, so the caller's set is not translated.
constexpr CyrLetters Translated(CyrLetters letters, const TCharMap& table) {
  TranslateBuf(letters, table);
  return letters;
}

constexpr TCharMap LowerCaseTable(const CyrLetters& letters) {
  TCharMap table = IdentityMap();
  for (uint8_t capital = 'A'; capital <= 'Z'; ++capital) table[capital] = capital - 'A' + 'a';
  // Pairs the halves by position, so the first capital of `CyrLetters1251`, 0xC0, maps to the
  // first small letter, 0xE0.
  MapEach(table, Capitals(letters), Small(letters));
  return table;
}

// Filled in at run time because the separator is not known at compile time.
constinit std::array<char, 10> blank_date_text{};

}  // namespace

// The small letters come first and the capitals second, 36 bytes each and in the same order,
// because `LowerCaseTable` pairs them by position. 0xB9 stands in both halves, so it lower-cases
// to itself.
constexpr CyrLetters CyrLetters1251 = LettersOf(
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"
    "\xB8\xA2\xB9\xB3"
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
    "\xA8\xA1\xB9\xB2");

constexpr CyrLetters CyrLetters866 = LettersOf(
    "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF1\xF7\xFC\xB3"
    "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
    "\xF0\xF6\xFC\xB2");

constexpr TCharSet32 CyrLetterSet1251 = CharSetOf(Both(CyrLetters1251));
constexpr TCharSet32 CyrLetterSet866 = CharSetOf(Both(CyrLetters866));
constexpr TCharMap LowerCase1251 = LowerCaseTable(CyrLetters1251);

// In the second string each byte answers to the sign at the same place in `kOwnSigns`; 0x3F is
// '?', for a sign without an equivalent.
constexpr TCharMap Cp1251ToKoi8R = ConversionTable(
    "\xE1\xE2\xF7\xE7\xE4\xE5\xF6\xFA\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0"
    "\xF2\xF3\xF4\xF5\xE6\xE8\xE3\xFE\xFB\xFD\xFF\xF9\xF8\xFC\xE0\xF1"
    "\xC1\xC2\xD7\xC7\xC4\xC5\xD6\xDA\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0"
    "\xD2\xD3\xD4\xD5\xC6\xC8\xC3\xDE\xDB\xDD\xDF\xD9\xD8\xDC\xC0\xD1",
    "\xB3\xA3\x3F\x3F\x9A\x3F\x3F\x3F\x3F\x3F\x3F\x3F\x9C\x3F\x9E\x3F\x3F\x3F");

constexpr TCharMap Cp1251ToIso88595 = ConversionTable(
    "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF"
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF",
    "\xA1\xF1\x3F\x3F\xA0\xAE\xFE\x3F\x3F\xA4\x3F\xA7\x3F\x3F\x3F\xF0\xF4\xF7");

constexpr TCharMap Cp1251ToCp866 = ConversionTable(
    "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
    "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF",
    "\xF0\xF1\x3F\x3F\xFF\xF6\xF7\xFD\x3F\xF2\x3F\xF4\xF8\x3F\xFA\xFC\xF3\xF5");

// The letter Yo, first of the signs, has its bytes of code page 866 here.
constexpr TCharMap Cp1251ToMacCyr = ConversionTable(
    "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xDF",
    "\xF0\xF1\xA0\x3F\xCA\xD8\xD9\x3F\x3F\xB8\xC2\xBA\xA1\xB5\x3F\xDC\xB9\xBB");

// A byte that stands in both halves of `CyrLetters1251`, such as 0xB9, belongs to the lower and
// the upper set alike, so the two are not disjoint.
constexpr TCharSet32 LowerSet1251 = CharSetOf(Small(CyrLetters1251));
constexpr TCharSet32 UpperSet1251 = CharSetOf(Capitals(CyrLetters1251));
// The translated letters are a temporary that lives to the end of the full expression, long enough
// for `CharSetOf` to read the view.
constexpr TCharSet32 LowerSetKoi8R = CharSetOf(Small(Translated(CyrLetters1251, Cp1251ToKoi8R)));
constexpr TCharSet32 UpperSetKoi8R = CharSetOf(Capitals(Translated(CyrLetters1251, Cp1251ToKoi8R)));
constexpr TCharSet32 LowerSet866 = CharSetOf(Small(Translated(CyrLetters1251, Cp1251ToCp866)));
constexpr TCharSet32 UpperSet866 = CharSetOf(Capitals(Translated(CyrLetters1251, Cp1251ToCp866)));

// The view shows the shared array itself, so a later `InitBlankDateText` changes what earlier
// callers see. It is ten characters long with no terminating zero.
std::string_view BlankDateText() { return {blank_date_text.data(), blank_date_text.size()}; }

void InitBlankDateText() {
  const char separator = DateSeparator();
  // The groups are two, two and four blanks wide, so the separators stand at positions 2 and 5,
  // counted from 0.
  blank_date_text = {' ', ' ', separator, ' ', ' ', separator, ' ', ' ', ' ', ' '};
}

}  // namespace rkdb
