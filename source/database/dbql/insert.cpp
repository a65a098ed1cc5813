#include "database/dbql/insert.h"

#include "database/data/element_budget.h"
#include "database/data/level_stack.h"
#include "frame/errors.h"
#include "frame/log.h"

namespace rkdb {
namespace {

// A statement may leave fields out, so each element that it lists stands for several bytes.
constexpr size_t kBytesPerElement = 8;

// Fills one row. The groups and arrays that it is within wait on the heap, not on the machine
// stack, so a row of any depth costs a thread the same stack.
class RowFiller {
 public:
  // Without `columns` the values fill the fields from the first on.
  void Fill(IRkDBGroup& row, const TLexStmtListFields* columns, const TLexStmtList& values);

 private:
  // A group, or an array of groups, with the literals of its fields or elements. The groups,
  // arrays and layouts are borrowed from the row, which the caller holds until it is filled: a
  // node of the library's own row stays as long as the row, and a group holds its layout.
  struct Level {
    IRkDBGroup* group;  // null in an array
    RkPersistStructInfo* layout;
    const TLexStmtListFields* columns;
    IRkDBArray* array;           // null in a group
    const RkDBFieldInfo* field;  // of the array, held by the layout above it
    const TLexStmtList* literals;
    int32_t next;
  };

  void EnterGroup(IRkDBGroup& group, const TLexStmtListFields* columns, const TLexStmtList& values);
  // Makes `level` the one being filled; the one that was waits above it.
  void Descend(Level level);
  // Fills the next field or element of the level being filled.
  void FillNext();
  void FillField(IRkDBGroup& group, int32_t index, const RkDBFieldInfo& field,
                 const TLexStmtListFields* sub_columns, const TLexStmt& literal);
  void FillArray(const RkDBFieldInfo& field, IRkDBArray& array, const TLexStmtList& items);

  Level level_{};
  LevelStack<Level> above_;  // empty at the row's own level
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

void RowFiller::Fill(IRkDBGroup& row, const TLexStmtListFields* columns,
                     const TLexStmtList& values) {
  EnterGroup(row, columns, values);
  while (true) {
    if (level_.next == level_.literals->Count()) {
      if (above_.empty()) return;
      level_ = above_.pop();
    } else {
      FillNext();  // which may go down a level
    }
  }
}

void RowFiller::Descend(Level level) {
  if (level_.literals) above_.push(level_);
  level_ = level;
}

void RowFiller::EnterGroup(IRkDBGroup& group, const TLexStmtListFields* columns,
                           const TLexStmtList& values) {
  // The library's own, whose fields are read in place.
  RkPersistStructInfo* layout = RkPersistStructInfo::From(group.GetStructInfo()).Get();
  if (values.Count() > layout->GetFieldCount()) {
    RaiseSoftFmt("Inserting columns count (%d) more, than in table (%d)", values.Count(),
                 layout->GetFieldCount());
  }
  if (columns && columns->Count() != values.Count()) {
    RaiseSoftFmt("Inserting columns count (%d) differs than declared (%d)", values.Count(),
                 columns->Count());
  }
  Descend({&group, layout, columns, nullptr, nullptr, &values, 0});
}

void RowFiller::FillNext() {
  const int32_t i = level_.next++;
  const TLexStmt& literal = *level_.literals->Items(i);
  if (level_.array) {
    return EnterGroup(*level_.array->GetGroupItem(i), nullptr,
                      GroupLiteral(literal, *level_.field, i));
  }
  const TLexIdent* column = level_.columns ? level_.columns->Items(i)->As<TLexIdent>() : nullptr;
  int32_t index = i;
  if (column && !level_.layout->FindField(column->Name, index)) {
    RaiseSoftFmt("Invalid column: %s", column->Name);
  }
  // The group and the field stay while their level waits above a new one.
  FillField(*level_.group, index, level_.layout->FieldAt(index),
            column ? column->SubColumns : nullptr, literal);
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
    EnterGroup(*group.GetGroupItem(index), sub_columns, GroupLiteral(literal, field, index));
  } else {
    DebugBreakSafe();
    RaiseMsg("Invalid valaui type");
  }
}

void RowFiller::FillArray(const RkDBFieldInfo& field, IRkDBArray& array,
                          const TLexStmtList& items) {
  elements_ += items.Count();
  if (field.FieldType == dbtGroup) {
    budget_.Spend(*RkPersistStructInfo::From(field.StructInfo), items.Count());
    budget_.CheckFor(elements_ * kBytesPerElement);
  }
  array.SetCount(items.Count());
  if (field.FieldType != dbtGroup) {
    for (int32_t i = 0; i < items.Count(); ++i) {
      SetValueFromLiteral(field, *array.GetValueItem(i), *items.Items(i));
    }
    return;
  }
  Descend({nullptr, nullptr, nullptr, &array, &field, &items, 0});
}

}  // namespace

void ExecuteInsert(IRkDBDatabase& db, const TLexStmtInsert& stmt) {
  const Ref<IRkDBTable> table = db.GetTableByName(stmt.TableName);
  if (!table) RaiseSoftFmt("Table not exists: \"%s\"", stmt.TableName);
  if (stmt.RowId == 0) {
    const Ref<IRkDBGroup> group = table->NewGroup();
    RowFiller().Fill(*group, stmt.Columns, *stmt.Values);
    table->Insert(group);
    return;
  }
  if (!IsValidRowId(static_cast<uint32_t>(stmt.RowId))) {
    RaiseSoftFmt("Row id violation: %d", stmt.RowId);
  }
  const Ref<IRkDBDocument> document = table->GetOrCreateDocument(stmt.RowId);
  RowFiller().Fill(*document->GetData(), stmt.Columns, *stmt.Values);
  table->Update(document);
}

}  // namespace rkdb
