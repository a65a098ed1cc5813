#include "database/dbql/insert.h"

#include "database/data/element_budget.h"
#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {
namespace {

// A statement may leave fields out, so each element that it lists stands for several bytes.
constexpr size_t kBytesPerElement = 8;

// Fills one row.
class RowFiller {
 public:
  // Without `columns` the values fill the fields from the first on.
  void FillGroup(IRkDBGroup& group, const TLexStmtListFields* columns, const TLexStmtList& values);

 private:
  void FillArray(const RkDBFieldInfo& field, IRkDBArray& array, const TLexStmtList& items);
  void FillField(IRkDBGroup& group, int32_t index, const RkDBFieldInfo& field,
                 const TLexStmtListFields* sub_columns, const TLexStmt& literal);

  ElementBudget budget_;
  size_t elements_ = 0;
};

void SetValueFromLiteral(const RkDBFieldInfo& field, IRkDBValue& value, const TLexStmt& literal) {
  const RkDBValueType type = value.GetValueType();
  if (type >= dbtGroup) {
    DebugBreakSafe();
    RaiseFmt("Unsupported column type for \"%s\"", field.Name);
  }
  if (type == dbtString) {
    const auto* text = literal.As<TLexCharConst>();
    RaiseFmtIf(!text, "The type of \"%s\" is STRING", field.Name);
    value.SetValue(text->Text);
  } else if (const auto* integer = literal.As<TLexIntConst>()) {
    value.SetValue(integer->Value);
  } else {
    RaiseFmtIf(type != dbtDouble, "The type of \"%s\" is INTEGER", field.Name);
    const auto* number = literal.As<TLexDblConst>();
    RaiseFmtIf(!number, "The type of \"%s\" is DOUBLE", field.Name);
    value.SetValue(number->Value);
  }
}

// `index` is the place of the field in its group, or of the element in its array.
const TLexStmtListGrp& GroupLiteral(const TLexStmt& literal, const RkDBFieldInfo& field,
                                    int32_t index) {
  const auto* group = literal.As<TLexStmtListGrp>();
  if (!group) RaiseSoftFmt("Column \"%s\" (%d) is group", field.Name, index);
  return *group;
}

void RowFiller::FillArray(const RkDBFieldInfo& field, IRkDBArray& array,
                          const TLexStmtList& items) {
  elements_ += items.Count();
  if (field.FieldType == dbtGroup) {
    budget_.Spend(*RkPersistStructInfo::From(field.StructInfo), items.Count());
    budget_.CheckFor(elements_ * kBytesPerElement);
  }
  array.SetCount(items.Count());
  for (int32_t i = 0; i < items.Count(); ++i) {
    if (field.FieldType == dbtGroup) {
      FillGroup(*array.GetGroupItem(i), nullptr, GroupLiteral(*items.Items(i), field, i));
    } else {
      SetValueFromLiteral(field, *array.GetValueItem(i), *items.Items(i));
    }
  }
}

void RowFiller::FillField(IRkDBGroup& group, int32_t index, const RkDBFieldInfo& field,
                          const TLexStmtListFields* sub_columns, const TLexStmt& literal) {
  if (field.IsArray) {
    const auto* items = literal.As<TLexStmtListArr>();
    if (!items) RaiseSoftFmt("Column \"%s\" (%d) is array", field.Name, index);
    FillArray(field, *group.GetArrayItem(index), *items);
  } else if (field.FieldType < dbtGroup) {
    SetValueFromLiteral(field, *group.GetValueItem(index), literal);
  } else if (field.FieldType == dbtGroup) {
    FillGroup(*group.GetGroupItem(index), sub_columns, GroupLiteral(literal, field, index));
  } else {
    DebugBreakSafe();
    RaiseMsg("Invalid valaui type");
  }
}

void RowFiller::FillGroup(IRkDBGroup& group, const TLexStmtListFields* columns,
                          const TLexStmtList& values) {
  // The library's own, whose fields are read in place: a copy of each would stay on the stack
  // while the groups below it are filled.
  const Ref<RkPersistStructInfo> layout = RkPersistStructInfo::From(group.GetStructInfo());
  if (values.Count() > layout->GetFieldCount()) {
    RaiseSoftFmt("Inserting columns count (%d) more, than in table (%d)", values.Count(),
                 layout->GetFieldCount());
  }
  if (columns && columns->Count() != values.Count()) {
    RaiseSoftFmt("Inserting columns count (%d) differs than declared (%d)", values.Count(),
                 columns->Count());
  }
  for (int32_t i = 0; i < values.Count(); ++i) {
    const TLexIdent* column = columns ? columns->Items(i)->As<TLexIdent>() : nullptr;
    int32_t index = i;
    if (column && !layout->FindField(column->Name, index)) {
      RaiseSoftFmt("Invalid column: %s", column->Name);
    }
    FillField(group, index, layout->FieldAt(index), column ? column->SubColumns : nullptr,
              *values.Items(i));
  }
}

}  // namespace

void ExecuteInsert(IRkDBDatabase& db, const TLexStmtInsert& stmt) {
  const Ref<IRkDBTable> table = db.GetTableByName(stmt.TableName);
  if (!table) RaiseSoftFmt("Table not exists: \"%s\"", stmt.TableName);
  if (stmt.RowId == 0) {
    const Ref<IRkDBGroup> group = table->NewGroup();
    RowFiller().FillGroup(*group, stmt.Columns, *stmt.Values);
    table->Insert(group);
    return;
  }
  if (!IsValidRowId(static_cast<uint32_t>(stmt.RowId))) {
    RaiseSoftFmt("Row id violation: %d", stmt.RowId);
  }
  const Ref<IRkDBDocument> document = table->GetOrCreateDocument(stmt.RowId);
  RowFiller().FillGroup(*document->GetData(), stmt.Columns, *stmt.Values);
  table->Update(document);
}

}  // namespace rkdb
