#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/database_fixture.h"
#include "support/log_capture.h"
#include "support/rows.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

class DatabaseTest : public DatabaseFixture {
 protected:
  void CreateIndexedTable() {
    Execute(*db, "CREATE TABLE T (A INTEGER, B INTEGER)");
    Execute(*db, "CREATE HASH INDEX H ON T FIELD B");
  }

  // The rows that the index finds with `b` in their second field.
  static std::vector<int32_t> Find(IRkDBDatabase& database, int32_t b) {
    const Ref<IRkDBValue> value = database.GetTable(0)->NewGroup()->GetValueItem(1);
    value->SetValue(b);
    return Members(*database.GetIndexes()->GetHashIndex("H")->Find(value));
  }

  template <class Hear>
  void Listen(std::string_view field, Hear hear) {
    db->GetTable(0)->AddListener(field, MakeRef<TextListener>([hear](auto&) { hear(); }));
  }
};

TEST_F(DatabaseTest, PropertiesComeBackByteForByteOrAreRefused) {
  const std::string odd = "a'] | //*[\"<&amp;>\t\r\n \xD0\xAF";
  RkDBCreate(path, {.ClientCbId = "client"}, db);
  db->SetProperty(odd, "first");
  db->SetProperty("", "nameless");
  db->SetProperty(odd, odd);
  EXPECT_THROW(db->SetProperty(odd, "\x01"), ConversionError);
  EXPECT_THROW(db->SetProperty("\xFF", "x"), ConversionError);
  Reopen(false);
  EXPECT_EQ(db->GetProperty("client_cbid"), "client");
  EXPECT_EQ(db->GetProperty(odd), odd);
  EXPECT_EQ(db->GetProperty(""), "nameless");
  EXPECT_EQ(db->GetProperty("a"), "");
}

TEST_F(DatabaseTest, FlushCommitsAChangeOfAnIndexAlone) {
  for (const bool safe : {false, true}) {
    Create(safe);
    Execute(*db, "CREATE USUAL INDEX U MANUAL");
    Execute(*db, "CREATE BIT INDEX B MANUAL");
    for (const int32_t key : {5, 6}) {  // the second one overwrites in place
      db->Flush();
      db->GetIndexes()->GetUsualIndex("U")->GetDataFile()->SetLong(1, key);
      db->Flush();
      EXPECT_EQ(OpenAfterCrash()->GetIndexes()->GetUsualIndex("U")->GetDataFile()->GetLong(1), key);

      Ref<IRkBitArray> bits;
      RkAllocBitArray(bits);
      bits->SetBit(key, true);
      db->GetIndexes()->GetManualBitIndex("B")->SetBits(1, bits);
      db->Flush();
      EXPECT_THAT(Members(*OpenAfterCrash()->GetIndexes()->GetBitIndex("B")->GetBits(1)),
                  ElementsAre(key));
    }
  }
}

// An index is not built from the rows that a table already holds: it hears only later changes.
TEST_F(DatabaseTest, AnIndexMadeOnAFilledTableStartsEmpty) {
  Execute(*db, "CREATE TABLE T (A INTEGER, B INTEGER)");
  Execute(*db, "INSERT INTO T VALUES (1, 2)");
  Execute(*db, "CREATE HASH INDEX H ON T FIELD B");
  EXPECT_THAT(Find(*db, 2), IsEmpty());
  Execute(*db, "INSERT INTO T VALUES (3, 2)");
  db->Flush();
  Reopen();
  EXPECT_THAT(Find(*db, 2), ElementsAre(2));
}

TEST_F(DatabaseTest, ReadingAndFlushingWriteNothing) {
  const Guid unsaved = db->GetGUID();
  db->Flush();
  Reopen();
  EXPECT_NE(db->GetGUID(), unsaved);

  CreateIndexedTable();
  Execute(*db, "INSERT INTO T VALUES (1, 2)");
  db = nullptr;
  const std::string before = ReadWholeFile(path);
  for (const bool writable : {false, true}) {
    Reopen(writable);
    EXPECT_THAT(Find(*db, 2), ElementsAre(1));
    db->Flush();
    db = nullptr;
    EXPECT_TRUE(ReadWholeFile(path) == before);
  }
}

TEST_F(DatabaseTest, AFlushFromAListenerNeverCommitsARowWithoutItsIndexes) {
  CreateIndexedTable();
  db->Flush();
  Listen("A", [this] {  // before the index
    db->Flush();
    EXPECT_EQ(OpenAfterCrash()->GetTable(0)->GetExistingRows()->Count(), 0);
  });
  Execute(*db, "INSERT INTO T VALUES (1, 2)");
  EXPECT_THAT(Find(*OpenAfterCrash(), 2), ElementsAre(1));

  Reopen();
  Listen("", [this] {  // after it
    db->Flush();
    EXPECT_THAT(Find(*OpenAfterCrash(), 2), ElementsAre(1, 2));
  });
  Execute(*db, "INSERT INTO T VALUES (1, 2)");
}

TEST_F(DatabaseTest, AListenerMayFailOrCloseTheDatabase) {
  CreateIndexedTable();
  Listen("A", [] { throw Exception("Not now"); });
  EXPECT_EQ(Query("INSERT INTO T VALUES (1, 1)"), "Not now");
  db->Flush();
  EXPECT_EQ(OpenAfterCrash()->GetTable(0)->GetExistingRows()->Count(), 1);

  Reopen();
  Listen("A", [this] { db = nullptr; });
  EXPECT_EQ(Query("INSERT INTO T VALUES (1, 2)"), "");
  Reopen();
  EXPECT_THAT(Find(*db, 2), ElementsAre(2));
}

// A listener hears of a row once it is stored and indexed, so nothing that it raises undoes that,
// not even a lack of memory.
TEST_F(DatabaseTest, WhatAListenerRaisesReachesTheHostAsItWas) {
  CreateIndexedTable();
  const std::pair<std::function<void()>, std::string> failures[] = {
      {[] { throw Exception("Not now"); }, "Not now"},
      {[] { throw std::bad_alloc(); }, "no memory"},
      {[] { throw std::runtime_error("Of the host"); }, "Of the host"},
      {[] { throw 7; }, "7"},
  };
  const Ref<IRkDBTable> table = db->GetTable(0);
  std::function<void()> failure;
  Listen("A", [&] { failure(); });
  for (int32_t b = 0; b < std::ssize(failures); ++b) {
    const Ref<IRkDBGroup> row = table->NewGroup();
    row->GetValueItem(1)->SetValue(b);
    failure = failures[b].first;
    const std::string reached = [&]() -> std::string {
      try {
        table->Insert(row);
      } catch (const std::bad_alloc&) {
        return "no memory";
      } catch (const std::exception& error) {
        return error.what();
      } catch (int number) {
        return std::to_string(number);
      }
      return "(nothing raised)";
    }();
    EXPECT_EQ(reached, failures[b].second);
    db->Flush();
    EXPECT_THAT(Find(*OpenAfterCrash(), b), ElementsAre(b + 1)) << failures[b].second;
  }
}

TEST_F(DatabaseTest, WhatOutlivesTheDatabaseCanBeReadButNotChanged) {
  CreateIndexedTable();
  Execute(*db, "CREATE BIT INDEX M MANUAL");
  Execute(*db, "CREATE USUAL INDEX U MANUAL");
  Execute(*db, "INSERT INTO T VALUES (1, 2)");
  {
    const Ref<IRkDBTable> table = db->GetTable(0);
    Listen("", [table] {});  // a cycle, which must not keep the file open
    const Ref<IRkDBGroup> row = table->GetDocument(1)->GetData();
    Ref<IRkDBIndexCollection> indexes = db->GetIndexes();
    const Ref<IRkDBHashIndex> hash = indexes->GetHashIndex("H");
    const Ref<IRkDBManualBitIndex> manual = indexes->GetManualBitIndex("M");
    const Ref<IRkDataFile> keys = indexes->GetUsualIndex("U")->GetDataFile();
    db = nullptr;
    for (int round = 0; round < 2; ++round, indexes = nullptr) {
      EXPECT_THAT(Members(*hash->Find(row->GetItem(1))), ElementsAre(1));
      const std::string closed = "Object belongs to a database that is closed";
      EXPECT_EQ(Raised([&] { table->Insert(row); }), closed);
      EXPECT_EQ(Raised([&] { table->Delete(1); }), closed);
      EXPECT_EQ(Raised([&] { manual->SetBits(1, table->GetExistingRows()); }), closed);
      EXPECT_EQ(Raised([&] { manual->Clear(); }), closed);
      EXPECT_EQ(Raised([&] { keys->SetLong(1, 1); }), closed);
    }
    EXPECT_THAT(Raised([&] { Reopen(); }), StartsWith("RkOpenFile error"));
  }
  Reopen();
  EXPECT_THAT(Find(*db, 2), ElementsAre(1));
}

TEST_F(DatabaseTest, OnlyAWritableOpenMakesAMissingFile) {
  EXPECT_THROW(RkDBOpen(dir.File("new"), false, nullptr, db), Exception);
  EXPECT_FALSE(db);
  RkDBOpen(dir.File("new"), true, nullptr, db);
  db->SetUserValue(-7);
  RkDBOpen(dir.File("new.rkd"), false, nullptr, db);
  EXPECT_EQ(db->GetUserValue(), -7);
  RkDBCreate(dir.File("new"), {}, db);
  EXPECT_EQ(db->GetUserValue(), 0);
}

TEST_F(DatabaseTest, AFailedOpenLeavesTheFileAsItWas) {
  CreateIndexedTable();
  db->Flush();
  Execute(*db, "INSERT INTO T VALUES (1, 2)");
  std::string damaged = ReadWholeFile(path);  // with uncommitted pages, which a close would cut off
  db = nullptr;
  const std::string index_names = FromHex("01000000 48 01000000 54");
  for (size_t at = 0; (at = damaged.find(index_names)) != std::string::npos;) damaged[at + 3] = 1;

  for (const std::string& content : {damaged, std::string("a note"), std::string(20'000, 'x')}) {
    WriteWholeFile(path, content);
    EXPECT_THROW(Reopen(), Exception);
    EXPECT_TRUE(ReadWholeFile(path) == content) << content.size();
  }
}

TEST_F(DatabaseTest, OptimisingOntoTheSourceFailsUnderAnyName) {
  CreateIndexedTable();
  db = nullptr;
  const std::string before = ReadWholeFile(path);
  std::filesystem::create_symlink(path, dir.File("soft.rkd"));
  std::filesystem::create_hard_link(path, dir.File("hard.rkd"));
  for (const char* name : {"test", "./test.rkd", "soft", "hard"}) {
    EXPECT_THAT(Raised([&] { RkDBOptimise(path, dir.File(name), nullptr); }),
                StartsWith("RkOpenFile error"));
  }
  EXPECT_TRUE(ReadWholeFile(path) == before);
}

// The letters of a string index are those of its creation, in every copy of its file; marking
// takes the letters of the moment.
TEST_F(DatabaseTest, AStringIndexKeepsItsLettersThroughReopeningAndOptimising) {
  const std::string latin = "abcdefghijklmnopqrstuvwxyz";
  std::string small = latin, capital = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int c = 0xE0; c <= 0xFF; ++c) small += char(c), capital += char(c - 0x20);
  const std::string letters = small + capital, folded = small + small;
  RkDBSetDefaultCharset(letters.c_str(), letters.c_str(), folded.c_str(), "");
  Execute(*db, "CREATE TABLE T (Title STRING)");
  Execute(*db, "CREATE STRING INDEX Words ON T FIELD Title");
  Execute(*db, "CREATE STRING INDEX Whole (SingleWord) ON T FIELD Title");
  RkDBSetDefaultCharset("xyz", "", "", "");
  for (const char* title : {"\xC4\xE0 one-2", "\xE4\xC0\xE1 ONE", "+\xE4"}) {
    const Ref<IRkDBGroup> row = db->GetTable(0)->NewGroup();
    row->GetValueItem(0)->SetValue(title);
    db->GetTable(0)->Insert(row);
  }
  db = nullptr;
  const std::string copy = dir.File("copy");
  RkDBOptimise(path, copy, nullptr);
  for (const std::string& file : {path, copy}) {
    RkDBOpen(file, false, nullptr, db);
    const auto find = [&](const char* index, std::string_view pattern) {
      return Members(
          *db->GetIndexes()->GetStringIndex(index)->Search(pattern, idx_smWords, nullptr));
    };
    EXPECT_THAT(find("Words", "\xE4\xE0"), ElementsAre(1)) << file;
    EXPECT_THAT(find("Words", "#\xC4*"), ElementsAre(1)) << file;
    EXPECT_THAT(find("Words", "~\xC4\xC0 one"), ElementsAre(1, 2)) << file;
    EXPECT_THAT(find("Words", "2"), IsEmpty()) << file;  // no letter then
    EXPECT_THAT(find("Words", "\xE4"), ElementsAre(3)) << file;
    EXPECT_THAT(find("Whole", "\xE4\xE0?one"), ElementsAre(1)) << file;
  }
  std::string marked;
  RkDBMarkDocumentRelevance("\xC4\xE0 xyz", "txt", "\xE4\xE0 yzx xyz", "[\1]", marked);
  EXPECT_EQ(marked, "\xC4\xE0 [xyz]");
  const std::string usual = latin + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  RkDBSetDefaultCharset(usual.c_str(), "", (latin + latin + "0123456789").c_str(), "");
}

// Only the headers of a safe file carry checksums. One that fails is passed over, and the host
// hears which one the file opened at: after a damaged newer header that is the Flush before.
TEST_F(DatabaseTest, ADamagedHeaderIsPassedOverAndLogged) {
  constexpr size_t kHeaderSize = 4096;
  constexpr size_t kGeneration = 56;
  Execute(*db, "CREATE TABLE T (A INTEGER)");
  Execute(*db, "INSERT INTO T VALUES (1)");
  db->Flush();
  Execute(*db, "INSERT INTO T VALUES (2)");
  db->Flush();
  db = nullptr;
  const std::string sound = ReadWholeFile(path);
  const auto generation = [&](size_t which) {
    uint32_t value = 0;
    for (size_t byte = 4; byte-- > 0;) {
      value =
          value << 8 | static_cast<unsigned char>(sound[which * kHeaderSize + kGeneration + byte]);
    }
    return value;
  };
  const size_t newer = generation(1) > generation(0) ? 1 : 0;

  const struct {
    size_t damaged;
    std::vector<int32_t> rows;
  } cases[] = {{newer, {1}}, {1 - newer, {1, 2}}};
  for (const auto& [damaged, rows] : cases) {
    std::string file = sound;
    file[(damaged + 1) * kHeaderSize - 1] ^= '\xFF';
    WriteWholeFile(path, file);
    const LogCapture log;
    Reopen(false);
    EXPECT_EQ(Members(*db->GetTable(0)->GetExistingRows()), rows);
    const size_t used = 1 - damaged;
    EXPECT_THAT(
        log.Lines(llError),
        ElementsAre("Invalid CRC for header " + std::to_string(damaged) + ", using header " +
                    std::to_string(used) + " of generation " + std::to_string(generation(used))));
    db = nullptr;
  }
}

TEST_F(DatabaseTest, ASecondInitialisationIsOnlyLogged) {
  const LogCapture log;
  RkDBInitialize(dir.File("unused"));
  EXPECT_THAT(log.Lines(llError), ElementsAre("RkDBInitialize allready called"));
}

}  // namespace
}  // namespace rkdb
