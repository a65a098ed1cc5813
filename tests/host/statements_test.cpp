#include <string>
#include <utility>
#include <vector>

#include "host/database_fixture.h"
#include "support/host_callbacks.h"
#include "support/log_capture.h"
#include "support/rows.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Cases = std::vector<std::pair<std::string, std::string>>;

class StatementsTest : public DatabaseFixture {
 protected:
  StatementsTest() {
    Execute(*db,
            "CREATE TABLE T (A BYTE, B STRING, C DOUBLE, G (X LINK(U), Y STRING), "
            "L INT64[], M (Z WORD)[][$])");
  }

  std::string RowText(int32_t id) const { return db->GetTable(0)->GetDocument(id)->AsText(); }
};

TEST_F(StatementsTest, InsertFillsColumnsByPlaceOrByName) {
  Execute(*db, "INSERT INTO T VALUES (300, 'it''s', 2, (7, 'y'), [-1, 2], [(1), (2)])");
  Execute(*db, "INSERT INTO T 5 VALUES (1)");
  Execute(*db, "INSERT INTO T 1 (L, G (Y), C) VALUES ([], ('z'), 2.5E1)");
  Reopen(false);
  EXPECT_EQ(RowText(1),
            "DocID: 1, Data: ( A: 44, B: 'it's', C: 25, G: ( X: 7, Y: 'z' ), L: [  ], "
            "M: [ ( Z: 1 ), ( Z: 2 ) ] )");
  EXPECT_EQ(RowText(5),
            "DocID: 5, Data: ( A: 1, B: '', C: 0, G: ( X: 0, Y: '' ), L: [  ], M: [  ] )");
  const Ref<IRkDBStructInfo> schema = db->GetTable(0)->GetStructInfo();
  EXPECT_EQ(schema->GetFieldInfo(3).StructInfo->GetFieldInfo(0).LinkTable, "U");
  EXPECT_TRUE(schema->GetFieldInfo(5).DollarFlag);
  EXPECT_FALSE(schema->GetFieldInfo(4).DollarFlag);
}

TEST_F(StatementsTest, ARefusedStatementSaysWhyAndChangesNothing) {
  Execute(*db, "CREATE RkBitIndex INDEX I ON T FIELD A");
  const Cases cases{
      {"", "ERROR: syntax error\")"},
      {"DROP TABLE T", R"(Invalid command class: "TLexStmtDropTable")"},
      {"CREATE TABLE T (A BYTE)", R"(Table "T" allready exists)"},
      {"CREATE HASH INDEX I MANUAL", R"(Index "I" allready exists)"},
      {"CREATE HASH INDEX H ON t FIELD A", R"(Table "t" not found)"},
      {"CREATE HASH INDEX H ON T FIELD X", R"(Field "X" not found)"},
      {"CREATE HASH INDEX H ON T EXTERNAL f", R"(External callback "f" not found)"},
      {"CREATE RkPersistTable INDEX H MANUAL", R"(Unsupported index class: "RkPersistTable")"},
      {"CREATE STRING INDEX H (x) ON T FIELD B", R"(Invalid parameter for string index: "x")"},
      {"UPDATE T SET a = $CREATEGUID", R"(Update for object "T" not implemented)"},
      {"UPDATE $PROPERTIES SET a = 'x'", "Invalid expression class: TLexCharConst"},
      {"UPDATE $PROPERTIES SET a = now", R"(Cannot evaluate expression: "now")"},
      {"INSERT INTO U VALUES (1)", R"(Table not exists: "U")"},
      {"INSERT INTO T -1 VALUES (1)", "Row id violation: -1"},
      {"INSERT INTO T 16777216 VALUES (1)", "Row id violation: 16777216"},
      {"INSERT INTO T (G) VALUES ((1, 'a', 3))",
       "Inserting columns count (3) more, than in table (2)"},
      {"INSERT INTO T (B) VALUES ('y', 7)",
       "Inserting columns count (2) differs than declared (1)"},
      {"INSERT INTO T (a) VALUES (1)", "Invalid column: a"},
      {"INSERT INTO T VALUES (1.5)", R"(The type of "A" is INTEGER)"},
      {"INSERT INTO T 3 VALUES (1, 2)", R"(The type of "B" is STRING)"},
      {"INSERT INTO T (C) VALUES ([1])", R"(The type of "C" is DOUBLE)"},
      {"INSERT INTO T (G) VALUES (1)", R"(Column "G" (3) is group)"},
      {"INSERT INTO T (L) VALUES ((5))", R"(Column "L" (4) is array)"},
      {"INSERT INTO T (M) VALUES ([(1), 2])", R"(Column "M" (1) is group)"},
  };
  for (const auto& [statement, message] : cases) EXPECT_EQ(Query(statement), message);
  Reopen(false);
  EXPECT_EQ(db->GetTableCount(), 1);
  EXPECT_EQ(db->GetIndexes()->GetCount(), 1);
  EXPECT_EQ(db->GetTable(0)->GetExistingRows()->Count(), 0);
  EXPECT_EQ(db->GetProperty("a"), "");
  for (const char* statement : {"CREATE TABLE T (A BYTE)", "CREATE BIT INDEX I MANUAL",
                                "UPDATE T SET a = 1", "INSERT INTO T VALUES (1)"}) {
    EXPECT_EQ(Query(statement), "Object is ReadOnly");
  }
}

TEST_F(StatementsTest, EveryFailureHasATextAndALogLine) {
  db->GetTable(0)->AddListener("", MakeRef<TextListener>([](const std::string&) { throw 0; }));
  const LogCapture log;
  EXPECT_EQ(Query("INSERT INTO T (B) VALUES ('%d')"), "Unknown error");
  EXPECT_THAT(log.Lines(llInfo), ElementsAre(R"x(DBQL: "INSERT INTO T (B) VALUES ('%d')")x"));
  EXPECT_THAT(log.Lines(llError), ElementsAre(R"(* DBQL EXCEPTION: "Unknown error")"));
}

TEST_F(StatementsTest, UpdateStoresANewGuid) {
  Execute(*db, "UPDATE $properties SET Id = $createguid");
  EXPECT_THAT(db->GetProperty("Id"), testing::MatchesRegex("[{][-0-9A-F]{36}[}]"));
}

TEST_F(StatementsTest, TheDeepestTableThatParsesCanBeFilledAndStored) {
  constexpr size_t kDepth = 1021;
  std::string columns;
  for (size_t level = 0; level < kDepth; ++level) columns += "(a";
  const std::string closing(kDepth, ')');
  Execute(*db, "CREATE TABLE Deep " + columns + " BYTE" + closing);
  Execute(*db, "INSERT INTO Deep VALUES " + std::string(kDepth, '(') + "7" + closing);
  Reopen(false);
  EXPECT_THAT(db->GetTable(1)->GetDocument(1)->AsText(), testing::HasSubstr("( a: ( a: 7 ) )"));
}

TEST_F(StatementsTest, AShortInsertCannotAskForAHugeRow) {
  std::string fields = "a BYTE";
  for (int i = 0; i < 300; ++i) fields += ", b BYTE";
  std::string elements = "(1)";
  for (int i = 0; i < 2000; ++i) elements += ", (1)";
  Execute(*db, "CREATE TABLE Wide (A (" + fields + ")[])");
  EXPECT_EQ(db->ExecuteQuery("INSERT INTO Wide VALUES ([" + elements + "])", false),
            "The arrays of the row have too many fields for its size");
}

// An index of any kind on a group, or on an array of groups, takes every row change. Only the hash
// index has something to file, the packed bytes; the others file neither a group's fields nor
// those of an array's elements.
TEST_F(StatementsTest, AnIndexFilesAnArrayOfGroupsAsItFilesAGroup) {
  Execute(*db, "CREATE TABLE R (G (X STRING, Y INTEGER), M (X STRING, Y INTEGER)[])");
  // Older than the indexes, which hold nothing of it when it changes.
  Execute(*db, "INSERT INTO R VALUES (('york', 5), [('york', 5), ('new', 7)])");
  for (const std::string kind : {"STRING", "BIT", "HASH", "USUAL"}) {
    for (const std::string field : {"G", "M"}) {
      EXPECT_EQ(Query("CREATE " + kind + " INDEX " + kind + field + " ON R FIELD " + field), "");
    }
  }
  Reopen();  // a file that holds such indexes opens, and its rows change as any others
  for (const char* values : {"(('new', 7), [('new', 7)])", "(('old', 9), [])"}) {
    EXPECT_EQ(Query(std::string("INSERT INTO R VALUES ") + values), "");
  }
  const Ref<IRkDBTable> table = db->GetTableByName("R");
  const Ref<IRkDBGroup> gone = table->GetDocument(2)->GetData();
  const Ref<IRkDBDocument> first = table->GetDocument(1);
  first->GetData()->GetGroupByName("G")->GetValueByName("Y")->SetValue(6);
  first->GetData()->GetArrayByName("M")->SetCount(1);
  EXPECT_NO_THROW(table->Update(first));
  EXPECT_NO_THROW(table->Delete(2));
  EXPECT_THAT(Members(*table->GetExistingRows()), ElementsAre(1, 3));

  const Ref<IRkDBIndexCollection> indexes = db->GetIndexes();
  for (const std::string field : {"G", "M"}) {
    SCOPED_TRACE(field);
    for (const char* word : {"york", "new", "old"}) {
      const Ref<IRkDBStringIndex> words = indexes->GetStringIndex("STRING" + field);
      EXPECT_THAT(Members(*words->Search(word, idx_smWords, nullptr)), IsEmpty());
    }
    for (const int32_t value : {5, 6, 7, 9}) {
      EXPECT_THAT(Members(*indexes->GetBitIndex("BIT" + field)->GetBits(value)), IsEmpty());
    }
    const Ref<IRkDBHashIndex> hash = indexes->GetHashIndex("HASH" + field);
    EXPECT_THAT(Members(*hash->Find(gone->GetItemByName(field))), IsEmpty());
    for (const int32_t id : {1, 3}) {
      const Ref<IRkDBDataObject> stored = table->GetDocument(id)->GetData()->GetItemByName(field);
      EXPECT_THAT(Members(*hash->Find(stored)), ElementsAre(id));
    }
  }
}

TEST_F(StatementsTest, TheCollectionHandsOutEachIndexAsItsOwnKindOnly) {
  Execute(*db, "CREATE BIT INDEX Fed ON T FIELD A");
  Execute(*db, "CREATE BIT INDEX Own MANUAL");
  Execute(*db, "CREATE HASH INDEX H MANUAL");
  const Ref<IRkDBIndexCollection> indexes = db->GetIndexes();
  EXPECT_TRUE(indexes->GetBitIndex("Own") && indexes->GetManualBitIndex("Own"));
  EXPECT_FALSE(indexes->GetManualBitIndex("Fed") || indexes->GetManualBitIndex("H"));
  EXPECT_FALSE(indexes->GetBitIndex("H") || indexes->GetIndexByName("h"));
  EXPECT_EQ(indexes->GetIndex(2), indexes->GetIndexByName("H"));
  EXPECT_EQ(Raised([&] { indexes->GetIndex(-1); }), "Range violation, value: -1, range: [0, 2]");
  EXPECT_EQ(Raised([&] { db->GetTable(1); }), "Range violation, value: 1, range: [0, 0]");
}

TEST_F(StatementsTest, AnExternalIndexAsksTheHostAboutTheOldRowAndThenTheNew) {
  std::vector<int32_t> asked;
  const auto host = MakeRef<CallbackProvider>();
  host->callbacks["f"] = MakeRef<Callback>(dbtWord, true, [&](auto& row, auto& value) {
    asked.push_back(row.GetValueItem(0)->GetValue().ToInteger());
    value.AsArray()->SetCount(2);
    value.AsArray()->GetValueItem(1)->SetValue(asked.back() * 10);
  });
  RkDBOpen(path, true, host, db);
  Execute(*db, "CREATE BIT INDEX I ON T EXTERNAL f");
  for (const char* values : {"(1)", "(2)"})
    Execute(*db, std::string("INSERT INTO T 1 VALUES ") + values);
  Execute(*db, "INSERT INTO T VALUES (3)");
  db->GetTable(0)->Delete(2);
  EXPECT_THAT(asked, ElementsAre(1, 1, 2, 3, 3));

  RkDBOpen(path, true, nullptr, db);  // without its callback the index merely hears nothing
  Execute(*db, "INSERT INTO T VALUES (2)");
  EXPECT_THAT(Members(*db->GetIndexes()->GetBitIndex("I")->GetBits(20)), ElementsAre(1));
  EXPECT_THAT(Members(*db->GetIndexes()->GetBitIndex("I")->GetBits(10)), IsEmpty());
}

TEST_F(StatementsTest, WhatACallbackWritesIntoARowReachesNoIndexAndNoHost) {
  Ref<IRkDBGroup> row;  // the host's, which its callback may reach as well
  const auto host = MakeRef<CallbackProvider>();
  host->callbacks["f"] = MakeRef<Callback>(dbtInteger, false, [&row](auto& handed, auto& value) {
    value.AsValue()->SetValue(handed.GetValueItem(0)->GetValue());
    row->GetValueItem(0)->SetValue(8);
    handed.GetValueItem(0)->SetValue(0);
  });
  RkDBOpen(path, true, host, db);
  for (const char* name : {"I", "J"}) {
    Execute(*db, std::string("CREATE BIT INDEX ") + name + " ON T EXTERNAL f");
  }
  const Ref<IRkDBTable> table = db->GetTable(0);
  row = table->NewGroup();
  row->GetValueItem(0)->SetValue(7);
  table->Insert(row);
  EXPECT_EQ(row->GetValueItem(0)->GetValue().ToInteger(), 8);
  EXPECT_EQ(table->GetScalarValue(1, 0).ToInteger(), 7);
  for (const char* name : {"I", "J"}) {
    EXPECT_THAT(Members(*db->GetIndexes()->GetBitIndex(name)->GetBits(7)), ElementsAre(1));
  }
}

TEST_F(StatementsTest, AnIndexThatCannotBeLinkedIsTakenBack) {
  struct Failing : Implements<IRkDBClientCallback> {
    RkDBValueType GetValueType(bool&) override { throw Exception("No type"); }
    void CalcValue(const Ref<IRkDBGroup>&, const Ref<IRkDBDataObject>&) override {}
  };
  const auto host = MakeRef<CallbackProvider>();
  host->callbacks["f"] = MakeRef<Failing>();
  RkDBOpen(path, true, host, db);
  EXPECT_EQ(Query("CREATE STRING INDEX I ON T EXTERNAL f"), "No type");
  Reopen();
  EXPECT_EQ(db->GetIndexes()->GetCount(), 0);
}

}  // namespace
}  // namespace rkdb
