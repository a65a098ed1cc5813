// How a database runs the statements of DBQL.

#include <new>

#include "database/database.h"
#include "database/dbql/insert.h"
#include "database/dbql/parser.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "platform/text.h"

namespace rkdb {
namespace {

// Short enough to need no memory.
constexpr const char* kUnknownError = "Unknown error";

// Inside a handler. The text is never empty, since that would read as success.
std::string FailureText() noexcept {
  try {
    std::string message = GetExceptionMessage();
    if (!message.empty()) return message;
  } catch (const std::bad_alloc&) {
    LogCurrentException("Reporting a failure");
  }
  return kUnknownError;
}

const TLexStmtTableElement& ColumnAt(const TLexStmtList& columns, int32_t index) {
  return *columns.Items(index)->As<TLexStmtTableElement>();
}

// Works in two passes: the first adds all the columns of this level, the second fills the nested
// schemas. For a number `a` and a group `g` of `b` and `c`, the first adds `a` and `g`; the second
// passes over `a`, which has no group columns, and calls itself to add `b` and `c` to the
// SubStruct of `g`.
void AddColumns(RkPersistStructInfo& schema, const TLexStmtList& columns) {
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TLexStmtTableElement& column = ColumnAt(columns, i);
    const TLexStmtType& type = *column.ColumnType;
    RkDBFieldInfo& field = schema.AddField(type.ValueType, column.ColumnName).Info;
    field.IsArray = type.IsArray;
    field.DollarFlag = type.DollarFlag;
    field.LinkTable = type.LinkTable;
  }
  // Before going deeper: the name of each nested schema repeats those of all above it.
  schema.CheckStoredSize();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TLexStmtList* nested = ColumnAt(columns, i).ColumnType->GroupColumns;
    // Field `i` is column `i` only because the schema had no fields before the first pass.
    if (nested) AddColumns(*schema.Fields()[i].SubStruct, *nested);
  }
}

const RkIndexClass& IndexClassOf(std::string_view kind) {
  // The word in the statement is tried as a kind first and as the name of a class second, so a
  // kind wins where both would match.
  const RkIndexClass* index_class = RkIndex::FindIndexKind(kind);
  if (!index_class) index_class = RkIndex::FindIndexClass(kind);
  if (!index_class) RaiseFmt("Unsupported index class: \"%s\"", kind);
  return *index_class;
}

// The one expression that can be evaluated is the identifier $CREATEGUID, which gives a new GUID
// each time. Everything else raises, literals included.
std::string Evaluate(const TLexStmt& expression) {
  const auto* name = expression.As<TLexIdent>();
  if (!name) RaiseFmt("Invalid expression class: %s", expression.ClassName());
  RaiseFmtIf(!SameText(name->Name, "$CREATEGUID"), "Cannot evaluate expression: \"%s\"",
             name->Name);
  return CreateGUIDString();
}

}  // namespace

// Turns a failure into text for the host: an empty result means success, and no exception of the
// statement gets out.
std::string RkPersistDatabase::ExecuteQuery(std::string_view query, bool /*reserved*/) {
  try {
    ExecQuery(query);
    return {};
  } catch (...) {
    return FailureText();
  }
}

void RkPersistDatabase::ExecQuery(std::string_view query) {
  const Ref<RkPersistDatabase> self(this);  // the host, once called, may release the database
  RkLog(llInfo, "DBQL: \"%s\"", query);
  try {
    // The parser's result is a temporary that lives to the end of this full expression, so the
    // statement borrowed from it stays valid until Execute returns.
    Execute(ParseStatement(query)->GetStatement());
  } catch (...) {
    RkLog(llError, "* DBQL EXCEPTION: \"%s\"", FailureText());
    // Passes on the same exception, so ExecuteQuery can build its text from it again.
    throw;
  }
}

void RkPersistDatabase::Execute(const TLexStmt& stmt) {
  if (const auto* insert = stmt.As<TLexStmtInsert>()) return ExecuteInsert(*this, *insert);
  if (const auto* table = stmt.As<TLexStmtCreateTable>()) return CreateTable(*table);
  if (const auto* index = stmt.As<TLexStmtCreateIndex>()) return CreateIndex(*index);
  if (const auto* update = stmt.As<TLexStmtUpdate>()) return UpdateObject(*update);
  DebugBreakSafe();
  RaiseFmt("Invalid command class: \"%s\"", stmt.ClassName());
}

void RkPersistDatabase::CreateTable(const TLexStmtCreateTable& stmt) {
  MarkModified();
  RaiseFmtIf(FindTable(stmt.TableName) != nullptr, "Table \"%s\" allready exists", stmt.TableName);
  const auto schema = MakeRef<RkPersistStructInfo>(Storage(), stmt.TableName);
  AddColumns(*schema, *stmt.Columns);
  const auto table = MakeRef<RkPersistTable>(Storage(), stmt.Compressed, schema, stmt.TableName);
  table->SetRowCompression(row_compression_);
  // The table joins the database last. If the name is taken, a column is refused or the schema is
  // too large, tables_ is still as it was.
  AdoptChild(tables_, table);
}

void RkPersistDatabase::CreateIndex(const TLexStmtCreateIndex& stmt) {
  MarkModified();
  RaiseIf(!indexes_, "Database have no index cluster");
  // Everything that the statement names is checked here, before the index exists. LinkIndex would
  // only log a missing table, field or callback and leave the index unfed.
  const RkIndexAccessInfo access_info = AccessInfoOf(stmt);
  const Ref<RkIndex> index = indexes_->AddIndex(IndexClassOf(stmt.Kind), access_info);
  try {
    LinkIndex(*index);
  } catch (...) {
    // By now the index is in the collection, so a failure to link it must take it out again, or
    // the failed statement would leave it behind.
    indexes_->RemoveIndex(index);
    throw;
  }
}

// Fills in what LinkIndex later compares: a manual index gets the GUID of the database and no
// table, any other the name and GUID of its table.
RkIndexAccessInfo RkPersistDatabase::AccessInfoOf(const TLexStmtCreateIndex& stmt) const {
  const TLexStmtIndexAccessParams& access = *stmt.Access;
  RkIndexAccessInfo info;
  info.IndexName = stmt.IndexName;
  info.Params = stmt.Params;
  if (access.AccessKind == akManual) {
    info.AccessType = idx_atManual;
    info.Guid = guid_;
    return info;
  }
  // akManual has returned above, so this refuses the values beyond it. That leaves akField and the
  // kinds below akManual that stand for a callback.
  RaiseIf(access.AccessKind > akManual, "Invalid index access type");
  const RkPersistTable* table = FindTable(access.TableName);
  if (!table) RaiseFmt("Table \"%s\" not found", access.TableName);
  info.TableName = access.TableName;
  info.FieldName = access.FieldName;
  info.Guid = table->TableGuid();
  if (access.AccessKind == akField) {
    info.AccessType = idx_atField;
    table->StructInfo().FieldIndex(info.FieldName);  // raises when there is no such field
  } else {
    info.AccessType = idx_atExtern;
    RaiseFmtIf(!FindCallback(info.FieldName), "External callback \"%s\" not found", info.FieldName);
  }
  return info;
}

void RkPersistDatabase::UpdateObject(const TLexStmtUpdate& stmt) {
  MarkModified();
  RaiseFmtIf(!SameText(stmt.ObjectName, "$PROPERTIES"), "Update for object \"%s\" not implemented",
             stmt.ObjectName);
  // The value is evaluated before SetProperty is entered, so an expression that raises leaves the
  // properties as they were.
  SetProperty(stmt.PropertyName, Evaluate(*stmt.Value));
}

}  // namespace rkdb
