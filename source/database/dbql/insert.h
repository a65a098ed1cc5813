#pragma once

#include <rkdb/database.h>

#include "database/dbql/statements.h"

namespace rkdb {

// Stores the row of an INSERT: a new one, or with a row id that row, whose other columns stay.
// Nothing is stored unless every value fits its column.
void ExecuteInsert(IRkDBDatabase& db, const TLexStmtInsert& stmt);

}  // namespace rkdb
