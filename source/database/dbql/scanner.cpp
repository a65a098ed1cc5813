/*
 * Splits the input into tokens by longest match. `Lex` starts a token, lets `ScanToken` choose a
 * branch by the first character, and takes the result from `FindMatch`, going round again while
 * that is SPACE. The branches share the position and the last match of the base class: they push a
 * match wherever the text so far is a token and may then read on freely, since whatever lies
 * beyond the last match is pushed back. Positions only grow within a token, so a later push
 * replaces an earlier one of the same or a smaller length.
 */
#include "database/dbql/scanner.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/text.h"

namespace rkdb {
namespace {

using enum TLexToken;

struct Spelling {
  std::string_view text;
  TLexToken token;
};

// None of them begins with another.
constexpr auto kKeywords = std::to_array<Spelling>({
    {"BIT", BIT},           {"BLOB", BLOB},         {"BYTE", BYTE},     {"COMPRESSED", COMPRESSED},
    {"CREATE", CREATE},     {"DETAILED", DETAILED}, {"DOUBLE", DOUBLE}, {"DROP", DROP},
    {"EXTERNAL", EXTERNAL}, {"FIELD", FIELD},       {"HASH", HASH},     {"INDEX", INDEX},
    {"INSERT", INSERT},     {"INT30", INT30},       {"INT64", INT64},   {"INTEGER", INTEGER},
    {"INTO", INTO},         {"LINK", LINK},         {"MANUAL", MANUAL}, {"ON", ON},
    {"SET", SET},           {"STRING", STRING},     {"TABLE", TABLE},   {"TYPE", TYPE},
    {"UPDATE", UPDATE},     {"USUAL", USUAL},       {"VALUES", VALUES}, {"VIEW", VIEW},
    {"WORD", WORD},
});

constexpr auto kPunctuation = std::to_array<Spelling>({
    {",", COMMA},          {"(", LEFT_PAREN}, {")", RIGHT_PAREN}, {"[", LEFT_BRACKET},
    {"]", RIGHT_BRACKET},  {"{", LEFT_BRACE}, {"}", RIGHT_BRACE}, {".", DOT},
    {":", COLON},          {";", SEMICOLON},  {"|", BAR},         {"?", QUESTION},
    {"$", DOLLAR},         {"&", AMPERSAND},  {"~", TILDE},       {"-", MINUS},
    {"+", PLUS},           {"*", ASTERISK},   {"/", SLASH},       {"%", PERCENT},
    {"=", ASSIGN},         {"==", EQUAL},     {"!=", NOT_EQUAL},  {">", GREATER},
    {">=", GREATER_EQUAL}, {"<", LESS},       {"<=", LESS_EQUAL},
});

// None of these tests accepts the zero, as `ScanChar` requires; taking it would move the position
// past the end of the buffer.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\b'; }
bool IsNotEnd(char c) { return c != '\0'; }

// What may stand between quotes and in a line comment.
bool IsLineText(char c) { return IsNotEnd(c) && c != '\n' && c != '^'; }

// The keyword with which `name` begins; null when there is none.
const Spelling* FindLeadingKeyword(std::string_view name) {
  const char initial = UpCase(name.front());
  const auto found = std::ranges::find_if(kKeywords, [&](const Spelling& keyword) {
    return keyword.text.front() == initial &&
           SameText(name.substr(0, keyword.text.size()), keyword.text);
  });
  return found != kKeywords.end() ? &*found : nullptr;
}

const Spelling* FindPunctuation(std::string_view text) {
  const auto found = std::ranges::find(kPunctuation, text, &Spelling::text);
  return found != kPunctuation.end() ? &*found : nullptr;
}

}  // namespace

TLexToken TLexHelper2::Lex() {
  TLexToken token = SPACE;
  while (token == SPACE) {
    StartToken();
    if (ScanChar(IsNotEnd)) ScanToken(TokenText().front());
    token = FindMatch();
  }
  return token;
}

void TLexHelper2::ScanToken(char first) {
  // The fallback, one character long, for when no branch below pushes anything else.
  if (first != '\n') PushMatch(BADCHAR);
  if (IsSpace(first)) return ScanSpace();
  if (IsNameStart(first)) return ScanName();
  if (IsDigit(first)) return ScanNumber();
  if (first == '\'') return ScanQuoted(first, CHARCONST);
  if (first == '"') return ScanQuoted(first, IDENT_DQ);

  if (const Spelling* sign = FindPunctuation(TokenText())) PushMatch(sign->token);
  switch (first) {
    case '$':
      // The text still begins with the sign here, so no keyword fits it: `$INTO` is an IDENT.
      if (ScanChar(IsNameStart)) ScanName();
      break;
    case '-':
      // `-12` is one INTCONST, while `- 12` stays a MINUS followed by an INTCONST.
      ScanDigits(INTCONST);
      break;
    case '.':
      if (ScanDigits(DBL)) ScanExponent();
      break;
    case '/':
      // Without an end to the comment the SLASH already pushed stands, and the text after it is
      // read again as tokens.
      if (ScanComment()) ScanSpace();
      break;
    case '=':
    case '!':
    case '>':
    case '<':
      // With `=` behind it each of these four signs has a row in the table, so the lookup is never
      // null. A lone `!` has none and stays BADCHAR.
      if (ScanChar('=')) PushMatch(FindPunctuation(TokenText())->token);
      break;
    default:
      break;
  }
}

void TLexHelper2::ScanName() {
  do {
    PushMatch(IDENT);
  } while (ScanChar(IsNameChar));
  // A keyword counts as a match even when the name goes on after it.
  if (const Spelling* keyword = FindLeadingKeyword(TokenText())) {
    // `INTO` ends as INTO, `INTOX` as IDENT. The second push counts towards `kMaxMatches`: with
    // BADCHAR and one match per character, a name that begins with a keyword may have 1022
    // characters, and another 1023.
    PushMatch(keyword->text.size() == TokenText().size() ? keyword->token : IDENT);
  }
}

void TLexHelper2::ScanNumber() {
  PushMatch(INTCONST);
  ScanDigits(INTCONST);
  if (ScanChar('.')) {
    PushMatch(DBL);
    ScanDigits(DBL);
  }
  ScanExponent();
}

void TLexHelper2::ScanQuoted(char quote, TLexToken token) {
  do {
    while (ScanChar([quote](char c) { return c != quote && IsLineText(c); })) continue;
    if (!ScanChar(quote)) return;
    // In `'it''s'` a match is pushed after `'it'`, then the next quote reopens the text and the
    // longer match wins.
    if (token == CHARCONST || TokenText() != "\"\"") PushMatch(token);  // no name is empty
  } while (ScanChar(quote));
}

void TLexHelper2::ScanSpace() {
  do {
    // A slash that starts no comment is read but not matched, so it goes back and begins the next
    // token.
    PushMatch(SPACE);
  } while (ScanChar(IsSpace) || (ScanChar('/') && ScanComment()));
}

// False when there is no digit.
bool TLexHelper2::ScanDigits(TLexToken token) {
  const bool found = IsDigit(PeekChar());
  while (ScanChar(IsDigit)) PushMatch(token);
  return found;
}

// An exponent has exactly one digit.
void TLexHelper2::ScanExponent() {
  // In `2E+` no digit follows, so nothing is pushed and the token falls back to `2`; `E` and `+`
  // are read again.
  if (!ScanChar('E') && !ScanChar('e')) return;
  if (!ScanChar('+')) ScanChar('-');
  if (ScanChar(IsDigit)) PushMatch(DBL);
}

// Goes on from a slash; true when that began a comment, and the comment has an end.
bool TLexHelper2::ScanComment() {
  if (ScanChar('/')) {
    while (ScanChar([](char c) { return c != '\f' && IsLineText(c); })) continue;
    return ScanChar('\n') || ScanChar('\f');
  }
  if (!ScanChar('*')) return false;
  while (ScanChar(IsNotEnd)) {
    if (TokenText().back() == '*' && ScanChar('/')) return true;
  }
  return false;
}

}  // namespace rkdb
