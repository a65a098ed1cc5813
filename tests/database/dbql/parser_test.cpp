/*
 * Checks the query language from characters to statements: how text splits into tokens, which
 * statements the grammar takes, and where length and nesting end in an error. Parsed statements
 * are compared by the text they print, which is a normal form and not the input. The nesting tests
 * share one table of patterns, first to find the exact limit of the parser's stack and then to
 * show that reaching it takes little of the machine's.
 */
#include "database/dbql/parser.h"

#include <gmock/gmock.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "database/dbql/scanner.h"
#include "database/dbql/statements.h"
#include "support/expectations.h"
#include "support/thread_stack.h"

namespace rkdb {
namespace {

using namespace std::string_literals;
using enum TLexToken;
using testing::StartsWith;
using Tokens = std::vector<std::pair<TLexToken, std::string>>;

// The quote and the bracket at the end belong to the messages themselves.
constexpr std::string_view kSyntaxError = "ERROR: syntax error\")";
constexpr std::string_view kStackOverflow = "ERROR: yyparse stack overflow\")";

// Far less than the parser's stack would take on the machine's, at one frame for each entry.
constexpr size_t kSmallStack = 64 << 10;

Tokens Scan(std::string_view text) {
  TLexHelper2 scanner(MakeRef<TTextStringProvider>(text));
  Tokens tokens;
  // Characters that fit no token come back as BADCHAR and do not stop the loop.
  for (TLexToken token; (token = scanner.Lex()) != END_OF_INPUT;) {
    tokens.emplace_back(token, scanner.TokenText());
  }
  return tokens;
}

std::string Parsed(std::string_view text) { return ParseStatement(text)->GetStatement().ToText(); }

std::string Repeated(std::string_view text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

TEST(ScannerTest, TakesTheLongestTokenAndPrefersKeywords) {
  // A minus right before digits belongs to an integer but not to a real number, so 5-1.5 gives 5,
  // -1 and .5. An exponent has one digit, so 1E10 gives 1E1 and 0. A quoted text cannot run over a
  // line break, and a block comment that is not closed falls apart into a slash and an asterisk. A
  // zero character ends the input.
  const std::vector<std::pair<std::string, Tokens>> cases{
      {"Create createx E5", {{CREATE, "Create"}, {IDENT, "createx"}, {IDENT, "E5"}}},
      {"$ $on $1", {{DOLLAR, "$"}, {IDENT, "$on"}, {DOLLAR, "$"}, {INTCONST, "1"}}},
      {"-5 - 5-1.5",
       {{INTCONST, "-5"}, {MINUS, "-"}, {INTCONST, "5"}, {INTCONST, "-1"}, {DBL, ".5"}}},
      {"5. .5e-3 2e+1 .", {{DBL, "5."}, {DBL, ".5e-3"}, {DBL, "2e+1"}, {DOT, "."}}},
      {"1E10 1.5E+", {{DBL, "1E1"}, {INTCONST, "0"}, {DBL, "1.5"}, {IDENT, "E"}, {PLUS, "+"}}},
      {"'' 'a''b' \"\"\"\"", {{CHARCONST, "''"}, {CHARCONST, "'a''b'"}, {IDENT_DQ, "\"\"\"\""}}},
      {"\"\"\n'^'",
       {{BADCHAR, "\""}, {BADCHAR, "\""}, {BADCHAR, "'"}, {BADCHAR, "^"}, {BADCHAR, "'"}}},
      {"'a''\r'", {{CHARCONST, "'a'"}, {BADCHAR, "'"}, {BADCHAR, "'"}}},
      {"===<=!=!\v",
       {{EQUAL, "=="},
        {ASSIGN, "="},
        {LESS_EQUAL, "<="},
        {NOT_EQUAL, "!="},
        {BADCHAR, "!"},
        {BADCHAR, "\v"}}},
      {"a\r\n\b\t/*/\n^**/b// c\fd // e", {{IDENT, "a"}, {IDENT, "b"}, {IDENT, "d"}}},
      {" //^ /*", {{SLASH, "/"}, {SLASH, "/"}, {BADCHAR, "^"}, {SLASH, "/"}, {ASTERISK, "*"}}},
      {"a\0b"s, {{IDENT, "a"}}},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(Scan(text), tokens) << text;
}

TEST(ScannerTest, LimitsTheLengthOfATokenButNotOfALine) {
  // A start, the character that follows it, and the most of those that fit.
  const std::vector<std::tuple<std::string, char, size_t, std::string>> cases{
      {"", 'a', 1023, "match stack overflow"},  {"on", 'a', 1020, "match stack overflow"},
      {"", '1', 1023, "match stack overflow"},  {"", ' ', 1022, "match stack overflow"},
      {"", '\n', 1024, "match stack overflow"}, {"/*", ',', 2045, "input buffer overflow"},
  };
  // The length counts the filler alone: with on in front, 1020 letters make a word of 1022.
  for (const auto& [start, filler, most, message] : cases) {
    const std::string longest = start + std::string(most, filler);
    const std::string too_long = longest + filler;
    EXPECT_NO_THROW(Scan(longest)) << start << filler;
    EXPECT_THAT(Raised<AssertionError>([&] { Scan(too_long); }), StartsWith(message));
  }
  // Quoted text is free of the limit, and so is a comment broken into lines: this one has 8000
  // characters, though 2046 commas in a row were too many.
  const std::string text = '\'' + std::string(100'000, 'x') + '\'';
  EXPECT_EQ(Scan("/*" + Repeated("comment\n", 1000) + "*/" + text), (Tokens{{CHARCONST, text}}));
}

TEST(ParserTest, BuildsEachStatement) {
  // The printed form drops the fields named in brackets after a column or an index, puts [] before
  // [$], and leaves out a row id of 0. An array prints its items without brackets, and an empty
  // one prints as nothing. A doubled quote is read as one and printed as one.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"create table T (A integer[], B LINK(U), C (D STRING) [ $ ]) COMPRESSED",
       R"(CREATE TABLE T ("A" INTEGER[] "B" LINK("U") "C" ("D" STRING)[$]) compressed)"},
      {R"(CREATE TABLE "TABLE" ("a""b" BYTE[$][], C WORD[][$], D INT30, E INT64, F DOUBLE))",
       R"(CREATE TABLE TABLE ("a"b" BYTE[][$] "C" WORD[][$] "D" INT30 "E" INT64 "F" DOUBLE))"},
      {"INSERT INTO T 7 (A, B (X), C) VALUES (-2147483648, ('it''s'), [2.5, [], 1E2])",
       "INSERT INTO T 7 (A B C) VALUES (-2147483648,'it's',2.50,,100.00)"},
      {"INSERT INTO T 0 VALUES ([], 1)", "INSERT INTO T VALUES (1)"},
      {"CREATE Hash INDEX H ON T FIELD A", "CREATE hash INDEX H ON T FIELD A"},
      {"CREATE STRING INDEX H (a) ON T EXTERNAL f", "CREATE string INDEX H ON T EXTERNAL f"},
      {"CREATE myKind INDEX H (a, b) MANUAL", "CREATE myKind INDEX H MANUAL"},
      {"UPDATE $PROPERTIES SET a = $CREATEGUID", "UPDATE $PROPERTIES SET a = $CREATEGUID"},
      {"UPDATE T SET a = 'x'", "UPDATE T SET a = 'x'"},
      {"DROP TABLE T // gone", "DROP TABLE T"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Parsed(text), expected);
}

TEST(ParserTest, ListsVisitParentsBeforeChildren) {
  const Ref<ILexParcedResult> parsed = ParseStatement("INSERT INTO T VALUES ((1, [2]), 3)");
  const TLexStmtList& values = *parsed->GetStatement().As<TLexStmtInsert>()->Values;
  std::vector<std::string> visited;
  // The list itself comes first, as 1,2,3. The text 2 appears twice, once for the array and once
  // for the number in it.
  values.ForEach(0, [&](const TLexStmt& stmt, int32_t) { visited.push_back(stmt.ToText()); });
  EXPECT_THAT(visited, testing::ElementsAre("1,2,3", "1,2", "1", "2", "2", "3"));
  // The list has items 0 and 1, so both -1 and 2 lie outside it.
  EXPECT_EQ(TLexStmt::TextOf(values.Items(-1)), "nil");
  EXPECT_EQ(values.Items(2), nullptr);
}

TEST(ParserTest, RefusesAnythingElse) {
  // Among these, -1.5 fails because the scanner splits it into -1 and .5, and DROP TABLE TABLE
  // because a keyword serves as a name only in double quotes.
  for (const char* text :
       {"", "/* nothing */", "DROP TABLE T;", "DROP TABLE TABLE", "CREATE TABLE T ()",
        "CREATE TABLE T (A BLOB)", "CREATE TABLE T (A BYTE[][])", "CREATE TABLE T (A BYTE[$][$])",
        "CREATE TABLE T (A BYTE[][$][])", "CREATE BIT INDEX I () MANUAL",
        "CREATE BIT INDEX I ON T A", "INSERT INTO T VALUES ()", "INSERT INTO T VALUES (1,)",
        "INSERT INTO T VALUES (-1.5)", "INSERT INTO T VALUES (x)", "UPDATE T SET a = (1)"}) {
    EXPECT_EQ(Raised<SoftException>([&] { Parsed(text); }), kSyntaxError) << text;
  }
  // The number is one above the largest 32-bit integer. Its error comes before the syntax error
  // that the semicolon would cause.
  EXPECT_EQ(Raised<SoftException>([] { Parsed("INSERT INTO T VALUES (2147483648;"); }),
            "Invalid ingeger value: \"2147483648\"");
  // 400 digits go beyond the largest double, which is about 1.8E308.
  EXPECT_THAT(
      Raised<SoftException>([] { Parsed("UPDATE T SET a = " + std::string(400, '9') + '.'); }),
      StartsWith("Invalid double value: \"999"));
}

// A statement whose lists lie `depth` deep within one another.
struct Nesting {
  // Text(2) of the first pattern is INSERT INTO T VALUES ((1)).
  const char *start, *opening, *core, *closing, *end;
  int deepest;

  std::string Text(int depth) const {
    return start + Repeated(opening, depth) + core + Repeated(closing, depth) + end;
  }
};

// The limits differ because an open level keeps a different number of entries on the parser's
// stack: one for a bracket, two for a name and a bracket, three for [1, with its list and comma.
// 2040 * 1, 679 * 3 = 2037 and 1020 * 2 = 2040 all end near the same size.
constexpr Nesting kNestings[] = {{"INSERT INTO T VALUES ", "(", "1", ")", "", 2040},
                                 {"INSERT INTO T 1 VALUES (", "[1,", "[]", "]", ")", 679},
                                 {"INSERT INTO T (", "a(", "a", ")", ") VALUES (1)", 1020},
                                 {"CREATE TABLE T ", "(a", " BYTE", ")", "", 1021}};

TEST(ParserTest, LimitsNestingButNotTheLengthOfAList) {
  for (const Nesting& nesting : kNestings) {
    const auto parse = [&](int depth) { Parsed(nesting.Text(depth)); };
    EXPECT_NO_THROW(parse(nesting.deepest)) << nesting.start;
    EXPECT_EQ(Raised<SoftException>([&] { parse(nesting.deepest + 1); }), kStackOverflow);
  }
  // 5001 items, far more than the deepest nesting, are no trouble, because each is closed before
  // the next begins.
  EXPECT_NO_THROW(Parsed("INSERT INTO T VALUES ([" + Repeated("(1), ", 5000) + "(1)])"));
}

TEST(ParserTest, NestingCostsNoMachineStack) {
  const auto outcome = RunInChildWithStack(kSmallStack, [] {
    std::string results;
    for (const Nesting& nesting : kNestings) {
      // Only parsed and not printed, so the small stack is spent on parsing and on releasing the
      // result. At 2040 levels, 64 KiB would leave about 32 bytes for each.
      ParseStatement(nesting.Text(nesting.deepest));
      results += Raised<SoftException>([&] { ParseStatement(nesting.Text(nesting.deepest + 1)); });
    }
    return results;
  });
  // An overrun of the stack would end the child and show here, without taking the other tests
  // down.
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, Repeated(kStackOverflow, std::size(kNestings)));
}

}  // namespace
}  // namespace rkdb
