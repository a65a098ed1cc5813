// The deepest statements that DBQL takes, on a thread with the stack that a host is asked for.

#include <gmock/gmock.h>
#include <rkdb/rkdb.h>

#include <string>
#include <string_view>

#include "support/expectations.h"
#include "support/temp_dir.h"
#include "support/thread_stack.h"

namespace rkdb {
namespace {

// The least stack that the README asks a host thread to have.
constexpr size_t kHostStack = 256 << 10;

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

IRkDBGroup& Innermost(IRkDBGroup& row) {
  IRkDBGroup* group = &row;
  while (group->GetStructInfo()->GetFieldType(0) == dbtGroup) group = group->GetGroupItem(0).Get();
  return *group;
}

// "ok" when row `id` holds `value` at the bottom of its groups.
std::string Check(IRkDBDatabase& db, int32_t id, std::string_view value) {
  const std::string text = db.GetTableByName("T")->GetDocument(id)->AsText();
  const bool ok = text == "DocID: " + std::to_string(id) +
                              ", Data: " + Nested("( a: ", value, " )", kDeepestTable);
  return ok ? "ok " : text.substr(0, 40) + ' ';
}

TEST(NestingTest, TheDeepestTableWorksOnAModestStackAndADeeperOneIsRefused) {
  const TempDir dir;
  const auto outcome = RunInChildWithStack(kHostStack, [&] {
    const std::string path = dir.File("deep.rkd");
    const std::string copy = dir.File("copy.rkd");
    Ref<IRkDBDatabase> db;
    RkDBCreate(path, {.Safe = true}, db);
    std::string results =
        db->ExecuteQuery("CREATE TABLE T " + Nested("(a", " BYTE", ")", kDeepestTable + 1), false);
    results += db->ExecuteQuery("INSERT INTO T VALUES " + Nested("(", "1", ")", kDeepestValues + 1),
                                false);
    Execute(*db, "CREATE TABLE T " + Nested("(a", " BYTE", ")", kDeepestTable));
    Execute(*db, "INSERT INTO T VALUES " + Nested("(", "1", ")", kDeepestTable));
    Execute(*db, "INSERT INTO T (" + Nested("a(", "a", ")", kDeepestTable - 1) + ") VALUES " +
                     Nested("(", "2", ")", kDeepestTable));
    {
      const Ref<IRkDBTable> table = db->GetTableByName("T");
      const Ref<IRkDBDocument> document = table->GetDocument(2);
      Innermost(*document->GetData()).GetValueItem(0)->SetValue(3);
      table->Update(document);
    }
    results += Check(*db, 1, "1") + Check(*db, 2, "3");
    db->Flush();
    db = nullptr;
    RkDBOptimise(path, copy, nullptr);
    for (const std::string& file : {path, copy}) {
      RkDBOpen(file, false, nullptr, db);
      results += Check(*db, 1, "1") + Check(*db, 2, "3");
    }
    return results;
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output,
            "ERROR: yyparse stack overflow\")ERROR: yyparse stack overflow\")ok ok ok ok ok ok ");
}

}  // namespace
}  // namespace rkdb
