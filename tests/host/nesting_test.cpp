// The deepest tables and rows that DBQL takes, on a thread with the stack that a host is asked for.

#include <gmock/gmock.h>
#include <rkdb/rkdb.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/expectations.h"
#include "support/rows.h"
#include "support/temp_dir.h"
#include "support/thread_stack.h"

namespace rkdb {
namespace {

// Lists of columns within one another, the table's own included: each takes two entries of the
// parser's stack, so this is as deep as a table can be made.
constexpr int kDeepestTable = 1021;
constexpr int kDeepestValues = 2040;

std::string Nested(std::string_view opening, std::string_view core, std::string_view closing,
                   int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += opening;
  text += core;
  for (int i = 0; i < depth; ++i) text += closing;
  return text;
}

// A table whose first column leads down to a single value, through groups or arrays of groups, and
// a row for it from DBQL as deep as its values may be.
struct Shape {
  std::string name;
  std::string create;
  std::vector<std::string> indexes;
  std::string values;     // of row 1
  std::string text;       // of row 1
  std::string deep_text;  // of row 2, whose innermost value the host sets
  bool listens = false;   // a host's listener hears every change of a row
};

// `value` at the bottom of the groups of `row`, each array on the way made one element long.
void SetInnermost(IRkDBGroup& row, int32_t value) {
  IRkDBGroup* group = &row;
  while (true) {
    const RkDBFieldInfo field = group->GetStructInfo()->GetFieldInfo(0);
    if (field.IsArray) {
      const Ref<IRkDBArray> array = group->GetArrayItem(0);
      if (array->GetCount() == 0) array->SetCount(1);
      group = array->GetGroupItem(0).Get();
    } else if (field.FieldType == dbtGroup) {
      group = group->GetGroupItem(0).Get();
    } else {
      return group->GetValueItem(0)->SetValue(value);
    }
  }
}

const Shape kGroups{
    .name = "Groups",
    .create = "CREATE TABLE T " + Nested("(a", " BYTE", ")", kDeepestTable),
    .indexes = {},
    .values = Nested("(", "1", ")", kDeepestTable),
    .text = Nested("( a: ", "1", " )", kDeepestTable),
    .deep_text = Nested("( a: ", "3", " )", kDeepestTable),
    .listens = false,
};

// Each level of an array of groups takes two entries of the values, so the innermost array of the
// DBQL row is empty.
constexpr int kArrayLevels = kDeepestTable - 1;
const Shape kArrays{
    .name = "ArraysOfGroups",
    .create = "CREATE TABLE T (a" + Nested("(a", " BYTE", ")[]", kArrayLevels) + ')',
    .indexes = {},
    .values = '(' + Nested("[(", "[]", ")]", kArrayLevels - 1) + ')',
    .text = "( a: " + Nested("[ ( a: ", "[  ]", " ) ]", kArrayLevels - 1) + " )",
    .deep_text = "( a: " + Nested("[ ( a: ", "3", " ) ]", kArrayLevels) + " )",
    .listens = false,
};

const Shape kIndexed{
    .name = "IndexedAndHeard",
    .create = "CREATE TABLE T (a" + Nested("(a", " BYTE", ")", kDeepestTable - 1) +
              ", B INTEGER, C STRING)",
    .indexes = {"CREATE BIT INDEX Bits ON T FIELD B", "CREATE HASH INDEX Keys ON T FIELD B",
                "CREATE USUAL INDEX Order ON T FIELD B", "CREATE STRING INDEX Words ON T FIELD C"},
    .values = '(' + Nested("(", "1", ")", kDeepestTable - 1) + ", 5, 'w')",
    .text = "( a: " + Nested("( a: ", "1", " )", kDeepestTable - 1) + ", B: 5, C: 'w' )",
    .deep_text = "( a: " + Nested("( a: ", "3", " )", kDeepestTable - 1) + ", B: 0, C: '' )",
    .listens = true,
};

class NestingTest : public testing::TestWithParam<Shape> {
 protected:
  const Shape& shape = GetParam();
  const TempDir dir;
  const std::string path = dir.File("deep.rkd");
  const std::string copy = dir.File("copy.rkd");
  std::string heard;

  void Listen(IRkDBDatabase& db) {
    if (!shape.listens) return;
    db.GetTable(0)->AddListener("", MakeRef<TextListener>([this](const std::string& change) {
                                  heard += change.size() > 1000 ? "heard " : change;
                                }));
  }

  // "ok" for each row that holds what it should.
  std::string Check(IRkDBDatabase& db) const {
    std::string results;
    for (const auto& [id, text] : {std::pair(1, shape.text), std::pair(2, shape.deep_text)}) {
      const std::string found = db.GetTableByName("T")->GetDocument(id)->AsText();
      const bool ok = found == "DocID: " + std::to_string(id) + ", Data: " + text;
      results += ok ? "ok " : found.substr(0, 40) + ' ';
    }
    return results;
  }

  // Makes the rows, copies the file and reads and writes both.
  std::string Work() {
    Ref<IRkDBDatabase> db;
    RkDBCreate(path, {.Safe = true}, db);
    Execute(*db, shape.create);
    for (const std::string& index : shape.indexes) Execute(*db, index);
    Listen(*db);
    Execute(*db, "INSERT INTO T VALUES " + shape.values);
    {
      const Ref<IRkDBTable> table = db->GetTableByName("T");
      const Ref<IRkDBGroup> row = table->NewGroup();
      SetInnermost(*row, 2);
      table->Insert(row);
      const Ref<IRkDBDocument> document = table->GetDocument(2);
      SetInnermost(*document->GetData(), 3);
      table->Update(document);
    }
    std::string results = Check(*db);
    db->Flush();
    db = nullptr;
    RkDBOptimise(path, copy, nullptr);
    for (const std::string& file : {path, copy}) {
      RkDBOpen(file, true, nullptr, db);
      Listen(*db);
      results += Check(*db);
      const Ref<IRkDBTable> table = db->GetTableByName("T");
      table->Update(table->GetDocument(2));
      db->Flush();
    }
    return results + heard;
  }
};

TEST_P(NestingTest, TheDeepestRowsAreKeptAndReadOnAModestStack) {
  const auto outcome = RunInChildWithStack(kHostStack, [this] { return Work(); });
  EXPECT_EQ(outcome.exit_code, 0);
  const std::string heard = shape.listens ? "heard heard heard heard heard " : "";
  EXPECT_EQ(outcome.output, "ok ok ok ok ok ok " + heard);

  const auto reading = RunInChildWithStack(kHostStack, [this] {
    Ref<IRkDBDatabase> db;
    RkDBOpen(path, false, nullptr, db);
    return Check(*db);
  });
  EXPECT_EQ(reading.exit_code, 0);
  EXPECT_EQ(reading.output, "ok ok ");
}

INSTANTIATE_TEST_SUITE_P(Shapes, NestingTest, testing::Values(kGroups, kArrays, kIndexed),
                         [](const auto& info) { return info.param.name; });

TEST(NestingLimitTest, ADeeperTableOrRowIsRefusedOnAModestStack) {
  const TempDir dir;
  const auto outcome = RunInChildWithStack(kHostStack, [&] {
    Ref<IRkDBDatabase> db;
    RkDBCreate(dir.File("deep.rkd"), {.Safe = true}, db);
    std::string results =
        db->ExecuteQuery("CREATE TABLE T " + Nested("(a", " BYTE", ")", kDeepestTable + 1), false);
    Execute(*db, kGroups.create);
    return results +
           db->ExecuteQuery("INSERT INTO T VALUES " + Nested("(", "1", ")", kDeepestValues + 1),
                            false);
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, "ERROR: yyparse stack overflow\")ERROR: yyparse stack overflow\")");
}

}  // namespace
}  // namespace rkdb
