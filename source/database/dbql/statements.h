// The nodes of a parsed statement. The parser fills in their fields.
#pragma once

#include <rkdb/schema.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "database/dbql/lex_statement.h"
#include "frame/conversions.h"

namespace rkdb {

// The column names of an INSERT; each item is a `TLexIdent`.
struct TLexStmtListFields final : TLexStmtList {
  std::string_view ClassName() const override { return "TLexStmtListFields"; }
};

// Values between parentheses.
struct TLexStmtListGrp final : TLexStmtList {
  TLexStmtListGrp() : TLexStmtList(",") {}
  std::string_view ClassName() const override { return "TLexStmtListGrp"; }
};

// Values between square brackets.
struct TLexStmtListArr final : TLexStmtList {
  TLexStmtListArr() : TLexStmtList(",") {}
  std::string_view ClassName() const override { return "TLexStmtListArr"; }
};

struct TLexIdent final : TLexStmt {
  std::string ToText() const override { return Name; }
  std::string_view ClassName() const override { return "TLexIdent"; }

  std::string Name;
  const TLexStmtListFields* SubColumns = nullptr;  // of a group among the columns of an INSERT
};

struct TLexCharConst final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexCharConst"; }

  std::string Text;
};

struct TLexIntConst final : TLexStmt {
  explicit TLexIntConst(std::string_view text) : Value(StrToIntegerChecked(text)) {}
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexIntConst"; }

  int32_t Value;
};

struct TLexDblConst final : TLexStmt {
  explicit TLexDblConst(std::string_view text) : Value(StrToDoubleChecked(text)) {}
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexDblConst"; }

  double Value;
};

struct TLexStmtType final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexStmtType"; }

  RkDBValueType ValueType = dbtByte;
  bool IsArray = false;
  bool DollarFlag = false;
  std::string LinkTable;                       // of a `dbtLink`
  const TLexStmtList* GroupColumns = nullptr;  // of a `dbtGroup`: `TLexStmtTableElement`s
};

// The definition of one column.
struct TLexStmtTableElement final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexStmtTableElement"; }

  std::string ColumnName;
  const TLexStmtType* ColumnType = nullptr;
};

struct TLexStmtCreateTable final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexStmtCreateTable"; }

  std::string TableName;
  const TLexStmtList* Columns = nullptr;  // `TLexStmtTableElement`s
  bool Compressed = false;
};

struct TLexStmtDropTable final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexStmtDropTable"; }

  std::string TableName;
};

struct TLexStmtInsert final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexStmtInsert"; }

  std::string TableName;
  const TLexStmtListGrp* Values = nullptr;
  const TLexStmtListFields* Columns = nullptr;  // null when none are named
  int32_t RowId = 0;                            // 0 asks for a new row
};

struct TLexStmtUpdate final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexStmtUpdate"; }

  std::string ObjectName;
  std::string PropertyName;
  const TLexStmt* Value = nullptr;  // a name or a constant
};

enum TLexAccessKind : uint8_t { akField, akExternal, akManual };

// What feeds an index.
struct TLexStmtIndexAccessParams final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexStmtIndexAccessParams"; }

  TLexAccessKind AccessKind = akManual;
  std::string TableName;
  std::string FieldName;  // or the name of the callback
};

struct TLexStmtCreateIndex final : TLexStmt {
  std::string ToText() const override;
  std::string_view ClassName() const override { return "TLexStmtCreateIndex"; }

  std::string Kind;
  std::string IndexName;
  RkStrArray Params;
  const TLexStmtIndexAccessParams* Access = nullptr;
};

}  // namespace rkdb
