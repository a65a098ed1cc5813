#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/database_fixture.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/rows.h"

namespace rkdb {
namespace {

using testing::AnyOf;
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

constexpr size_t kHeaderSize = 4096;

uint32_t HeaderGeneration(const std::string& file, size_t header) {
  constexpr size_t kGeneration = 56;
  uint32_t value = 0;
  for (size_t byte = 4; byte-- > 0;) {
    value =
        value << 8 | static_cast<unsigned char>(file[header * kHeaderSize + kGeneration + byte]);
  }
  return value;
}

// The rows of the first table, each as "id=A ".
std::string RowsText(IRkDBDatabase& database) {
  const Ref<IRkDBTable> table = database.GetTable(0);
  std::string text;
  for (const int32_t row : Members(*table->GetExistingRows())) {
    text +=
        std::to_string(row) + '=' + std::to_string(table->GetScalarValue(row, 0).ToInt64()) + ' ';
  }
  return text;
}

// What the file that `LeftAfterFlushes` writes holds as of its Flush number `flush`.
std::string RowsAsOfFlush(int flush) {
  std::string text;
  for (int row = 1; row <= flush; ++row) {
    text += std::to_string(row) + '=' + std::to_string(row) + ' ';
  }
  return text;
}

class DamagedHeaderTest : public DatabaseTest {
 protected:
  // How the file is left after its last Flush.
  enum Ending {
    kCutShort,  // as that Flush left it, so that a damaged header stands for one cut short
    kClosed,
    kChanged,  // copied while a change since that Flush is pending
    kKilled,   // its writer killed with a change since that Flush pending
  };

  // A new file with an empty table that then got row i, of value i, and a Flush, for each i from 1
  // to `flushes`, left as `ending` says.
  std::string LeftAfterFlushes(int flushes, Ending ending) {
    db = nullptr;
    Create(true);
    Execute(*db, "CREATE TABLE T (A INTEGER)");
    db->Flush();
    if (ending != kKilled) return Write(flushes, ending);
    db = nullptr;
    ChildProcess writer([&] {
      Reopen();
      Write(flushes, ending);
      return kill(getpid(), SIGKILL);
    });
    EXPECT_EQ(writer.Wait().exit_code, 128 + SIGKILL);
    return ReadWholeFile(path);
  }

 private:
  std::string Write(int flushes, Ending ending) {
    for (int flush = 1; flush <= flushes; ++flush) {
      Execute(*db, "INSERT INTO T VALUES (" + std::to_string(flush) + ')');
      db->Flush();
    }
    if (ending == kChanged || ending == kKilled) Execute(*db, "INSERT INTO T VALUES (0)");
    if (ending == kClosed) db = nullptr;
    return ReadWholeFile(path);
  }
};

// Only the headers of a safe file carry checksums, and a Flush overwrites the older of the two. One
// that fails is passed over. A newer one that a crash cut short leaves the Flush before it whole;
// one damaged once written does not, since the pages that only that Flush used have been free
// since, for closing to cut off and changes to reuse. The file then opens at that Flush and logs
// the header it used, or is refused by one error that names both headers.
TEST_F(DamagedHeaderTest, OpensAtTheOtherHeaderOrIsRefusedNamingBoth) {
  const struct {
    Ending ending;
    bool newer_damaged;
  } cases[] = {
      {kCutShort, true}, {kClosed, true}, {kChanged, true}, {kKilled, true}, {kClosed, false}};
  std::set<bool> opened;
  for (const auto& [ending, newer_damaged] : cases) {
    for (int flushes = 1; flushes <= 5; ++flushes) {
      SCOPED_TRACE(testing::Message() << "ending " << ending << ", " << flushes << " flushes");
      std::string file = LeftAfterFlushes(flushes, ending);
      db = nullptr;
      const size_t newer = HeaderGeneration(file, 1) > HeaderGeneration(file, 0) ? 1 : 0;
      const size_t damaged = newer_damaged ? newer : 1 - newer;
      const size_t used = 1 - damaged;
      file[(damaged + 1) * kHeaderSize - 1] ^= '\xFF';
      WriteWholeFile(path, file);
      const std::string story = "Invalid CRC for header " + std::to_string(damaged);
      const std::string other = "header " + std::to_string(used) + " of generation " +
                                std::to_string(HeaderGeneration(file, used));

      const LogCapture log;
      const std::string raised = Raised([&] { Reopen(); });
      opened.insert(raised == kNothingRaised);
      if (raised == kNothingRaised) {
        EXPECT_EQ(RowsText(*db), RowsAsOfFlush(newer_damaged ? flushes - 1 : flushes));
        EXPECT_THAT(log.Lines(llError), ElementsAre(story + ", using " + other));
        db = nullptr;
        continue;
      }
      EXPECT_TRUE(newer_damaged && ending != kCutShort) << raised;
      const std::string refusal = story + ", and " + other + " does not hold a readable state: ";
      EXPECT_THAT(raised, AnyOf(refusal + "Damaged page map in container",
                                refusal + "Invalid StartPage CRC",
                                refusal + "Invalid PacketStorage signature"));
      EXPECT_THAT(log.Lines(llError), IsEmpty());
    }
  }
  EXPECT_THAT(opened, ElementsAre(false, true));
}

TEST_F(DatabaseTest, ASecondInitialisationIsOnlyLogged) {
  const LogCapture log;
  RkDBInitialize(dir.File("unused"));
  EXPECT_THAT(log.Lines(llError), ElementsAre("RkDBInitialize allready called"));
}

}  // namespace
}  // namespace rkdb
