#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "database/dbql/scanner.h"

namespace rkdb {

// The tokens of a text as a parser takes them, with one of look-ahead.
//
// It also keeps the height of the parser's stack, which bounds the nesting of a statement and so
// every recursion over one. A token that is taken is one entry, until the rule to which it belongs
// ends; the whole rule is then one entry.
class TokenStream {
 public:
  static constexpr int kMaxStackEntries = 2048;

  // Lives while a rule of the grammar is read.
  class Rule {
   public:
    explicit Rule(TokenStream& stream) : stream_(stream), base_(stream.Height()) {}
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;
    ~Rule() { Reduce(); }

    // Makes one entry of all that the rule has read so far.
    void Reduce() const { stream_.ReduceTo(base_); }

   private:
    TokenStream& stream_;
    int base_;
  };

  // The same by hand, for a rule that ends in another function than it began: the height of the
  // stack where it begins, and its end, which makes one entry of all above that height.
  int Height() const { return entries_; }
  void ReduceTo(int height) { entries_ = height + 1; }

  explicit TokenStream(Ref<IStringProvider> provider) : scanner_(std::move(provider)) {}

  // The next token. It is not scanned before it is asked for.
  TLexToken Peek() {
    if (!look_ahead_) look_ahead_ = scanner_.Lex();
    return *look_ahead_;
  }

  // Takes the next token when it is `token`.
  bool Accept(TLexToken token) {
    if (Peek() != token) return false;
    if (++entries_ > kMaxStackEntries) onError("yyparse stack overflow");
    look_ahead_.reset();
    return true;
  }

  // The same, where any other token is a syntax error.
  void Expect(TLexToken token) {
    if (!Accept(token)) RaiseSyntaxError();
  }

  // The text of the token just taken, until the next one is looked at.
  std::string_view TokenText() const { return scanner_.TokenText(); }

  [[noreturn]] static void RaiseSyntaxError() { onError("syntax error"); }

 private:
  [[noreturn]] static void onError(std::string_view message) {
    RaiseSoftFmt("ERROR: %s\")", message);
  }

  TLexHelper2 scanner_;
  std::optional<TLexToken> look_ahead_;
  int entries_ = 1;  // the start of the text is one
};

}  // namespace rkdb
