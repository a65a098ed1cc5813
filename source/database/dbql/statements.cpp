/*
 * Renders the nodes of a statement as text for display. Each node formats its own fields and gets
 * the text of its children through `TextOf`, so the calls descend the tree and an unset child
 * shows as "nil". Names and strings go in as stored, without doubling the quotes inside them.
 */
#include "database/dbql/statements.h"

#include <array>

#include "platform/format.h"

namespace rkdb {
namespace {

// In the order of `RkDBValueType`.
constexpr std::array kPlainTypeNames{"BYTE",  "WORD",   "INTEGER", "INT30",
                                     "INT64", "DOUBLE", "STRING"};

std::string BaseTypeText(const TLexStmtType& type) {
  // The value serves as the index, so the plain types must keep the lowest values of the
  // enumeration.
  if (type.ValueType < kPlainTypeNames.size()) return kPlainTypeNames[type.ValueType];
  if (type.ValueType == dbtLink) return Format("LINK(\"%s\")", type.LinkTable);
  // Nested groups recurse through their columns, which a space separates: `("a" BYTE "b" STRING)`.
  if (type.ValueType == dbtGroup) return Format("(%s)", TLexStmt::TextOf(type.GroupColumns));
  return "!ERROR_TYPE!";
}

}  // namespace

std::string TLexCharConst::ToText() const { return Format("'%s'", Text); }

std::string TLexIntConst::ToText() const { return Format("%d", Value); }

std::string TLexDblConst::ToText() const { return Format("%f", Value); }

std::string TLexStmtType::ToText() const {
  // The order is fixed, so a type written `BYTE[$][]` shows as `BYTE[][$]`.
  return BaseTypeText(*this) + (IsArray ? "[]" : "") + (DollarFlag ? "[$]" : "");
}

std::string TLexStmtTableElement::ToText() const {
  return Format("\"%s\" %s", ColumnName, TextOf(ColumnType));
}

std::string TLexStmtCreateTable::ToText() const {
  return Format("CREATE TABLE %s (%s)%s", TableName, TextOf(Columns),
                Compressed ? " compressed" : "");
}

std::string TLexStmtDropTable::ToText() const { return Format("DROP TABLE %s", TableName); }

std::string TLexStmtInsert::ToText() const {
  // Row 5 with two columns gives `INSERT INTO t 5 (a b) VALUES (1,2)`. The columns within a group
  // are not shown, as a `TLexIdent` yields just its name.
  std::string target;
  if (RowId != 0) target += Format(" %d", RowId);
  if (Columns) target += Format(" (%s)", TextOf(Columns));
  return Format("INSERT INTO %s%s VALUES (%s)", TableName, target, TextOf(Values));
}

std::string TLexStmtUpdate::ToText() const {
  return Format("UPDATE %s SET %s = %s", ObjectName, PropertyName, TextOf(Value));
}

std::string TLexStmtIndexAccessParams::ToText() const {
  if (AccessKind == akField) return Format("ON %s FIELD %s", TableName, FieldName);
  if (AccessKind == akExternal) return Format("ON %s EXTERNAL %s", TableName, FieldName);
  return "MANUAL";
}

std::string TLexStmtCreateIndex::ToText() const {
  // `Params` do not appear in the text.
  return Format("CREATE %s INDEX %s ", Kind, IndexName) + TextOf(Access);
}

}  // namespace rkdb
