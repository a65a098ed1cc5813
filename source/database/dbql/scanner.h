#pragma once

#include <utility>

#include "database/dbql/lex_helper.h"

namespace rkdb {

// The scanner of DBQL. The longest token wins, and a keyword wins over a name of the same length.
class TLexHelper2 final : public TLexHelper {
 public:
  explicit TLexHelper2(Ref<IStringProvider> provider) : TLexHelper(std::move(provider)) {}

  // The next token that is not white space or a comment.
  TLexToken Lex();

 private:
  // Each of these goes on from the first character of its token.
  void ScanToken(char first);
  void ScanName();
  void ScanNumber();
  void ScanQuoted(char quote, TLexToken token);
  void ScanSpace();

  bool ScanDigits(TLexToken token);
  void ScanExponent();
  bool ScanComment();
};

}  // namespace rkdb
