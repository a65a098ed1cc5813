#pragma once

#include <rkdb/object.h>

#include <string_view>

#include "database/dbql/lex_statement.h"

namespace rkdb {

// One parsed statement, which owns all the nodes of its tree.
class ILexParcedResult : public virtual IInterface {
 public:
  // Valid while this result lives.
  virtual const TLexStmt& GetStatement() = 0;
};

// Parses a text that holds exactly one DBQL statement. Raises `SoftException` for any other, and
// `AssertionError` for a token beyond the scanner's limits.
Ref<ILexParcedResult> ParseStatement(std::string_view text);

}  // namespace rkdb
