/*
 * Exercises databases through their stored form: the tests build one with statements, inspect or
 * alter its packets, pages or directory entries, then reopen or copy it and check what is loaded,
 * refused or mended. The fixture keeps the pages apart from the packet storage and database above
 * them, so a reopen can drop those two and load them again from the same pages. The tests on files
 * work in a temporary directory. The last ones cover the property text, the temporary storage that
 * the whole process shares, and a copy that runs out of room.
 */
#include "database/database.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/lifecycle.h"
#include "database/properties.h"
#include "platform/format.h"
#include "storage/packets/packet_access.h"
#include "storage/temporary_storage.h"
#include "support/database_model.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/rows.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

using testing::IsEmpty;
using testing::StartsWith;

// The row directory of a table, as it is stored.
Ref<RkPersistDataFile> DirectoryOf(IRkDBTable& table) {
  // The packet of the row storage holds the directory's id as a little-endian integer at byte 12.
  // The object made from it works on the same storage as the table, so a SetLong through it
  // changes what the table finds. Row n has entry n - 1.
  RkPersistRecStorage& rows = InstanceAs<RkPersistTable>(table).RecStorage();
  return MakeRef<RkPersistDataFile>(
      rows.Storage(), LoadLE<int32_t>(PacketReader(*rows.Storage(), rows.ID()).bytes(), 12));
}

// A new, safe database in memory.
class StoredDatabaseTest : public testing::Test {
 protected:
  StoredDatabaseTest() { Create(); }

  void Create() {
    pages = MakeRef<FailingPageStorage>();
    storage = RkCreatePacketStorage(pages, true, "");
    db = LoadDatabase(storage, DatabaseModel::Provider());
  }

  void Reopen() {
    // The database goes first, then the storage below it, so that neither still holds the pages
    // when they are opened again.
    db = nullptr;
    storage = nullptr;
    storage = RkOpenPacketStorage(pages);
    db = LoadDatabase(storage, DatabaseModel::Provider());
  }

  std::string Catalogue(RootSlot slot) const {
    return RkReadPacketString(*storage, storage->GetRoot(slot));
  }

  Ref<FailingPageStorage> pages;
  Ref<IRkPacketStorage> storage;
  Ref<IRkDBDatabase> db;
};

TEST_F(StoredDatabaseTest, TheCataloguesHaveTheirStoredForm) {
  db->SetUserValue(-2);
  db->Flush();
  // After the first 16 bytes come the number of tables, the user value and the length of the
  // property text: 0, -2 and 0.
  EXPECT_EQ(Catalogue(kDatabaseRoot).substr(16), FromHex("00000000 FEFFFFFF 00000000"));
  // The root for the indexes stays 0 until there is an index to store.
  EXPECT_EQ(storage->GetRoot(kIndexesRoot), 0);

  Execute(*db, "CREATE TABLE T (A BYTE)");
  Execute(*db, "CREATE HASH INDEX H MANUAL");
  // Setting a again moves it behind b and leaves one entry for it.
  for (const char* name : {"a", "b", "a"}) db->SetProperty(name, "1");
  db->Flush();
  int32_t table_id = InstanceAs<RkPersistTable>(db->GetTable(0)).ID();
  int32_t index_id = InstanceAs<RkIndex>(db->GetIndexes()->GetIndex(0)).ID();
  // With one table, its id stands between the user value and the length of the text. That length
  // is 0x43, or 67: 6 for the opening tag, 27 for each property and 7 for the closing tag.
  EXPECT_EQ(Catalogue(kDatabaseRoot).substr(16),
            FromHex("01000000 FEFFFFFF").append(AsChars(BytesOf(table_id))) + FromHex("43000000") +
                R"(<RkDB><props name="b" value="1"/><props name="a" value="1"/></RkDB>)");
  // A count, then five bytes for each index: one for its class and four for its id.
  EXPECT_EQ(Catalogue(kIndexesRoot), FromHex("01000000 23").append(AsChars(BytesOf(index_id))));

  // Byte 4, right after the count, is the class of the first index.
  PacketWriter(*storage, storage->GetRoot(kIndexesRoot)).bytes()[4] = std::byte{20};
  EXPECT_EQ(Raised([&] { Reopen(); }), "RkTableIndexes: invalid index class");
}

TEST_F(StoredDatabaseTest, WhatAStartPacketCannotHoldIsRefusedAtOnce) {
  Execute(*db, "CREATE TABLE T (A BYTE)");
  // A start packet holds at most 8192 bytes. The indexes take 4 + 5 * 1637 = 8189 of them, so one
  // more would need 8194.
  for (int i = 0; i < 1637; ++i) Execute(*db, Format("CREATE USUAL INDEX I%d MANUAL", i));
  // The packet takes 16 bytes, three integers, 4 for each table and the property text, which is 39
  // characters longer than the value. That makes 16 + 12 + 4 + 8156 = 8188, and a second table
  // brings it to exactly 8192.
  db->SetProperty("p", std::string(8117, 'v'));  // this leaves room for one more table
  db->Flush();
  const int32_t packets = storage->GetPacketCount();

  const std::string long_name = '"' + std::string(8192, 'n') + '"';
  // Each statement is too large by its long name except the one for OneTooMany, which has a short
  // name and is refused for the number of indexes. It takes the long name in a comment, so that
  // all of them can be formatted alike.
  for (const char* statement :
       {"CREATE TABLE %s (A BYTE)", "CREATE TABLE U (%s BYTE)", "CREATE TABLE U (A (B LINK(%s)))",
        "CREATE STRING INDEX %s ON T FIELD A", "CREATE BIT INDEX OneTooMany ON T FIELD A // %s",
        "UPDATE $PROPERTIES SET %s = $CREATEGUID"}) {
    EXPECT_THAT(db->ExecuteQuery(Format(statement, long_name), false),
                StartsWith("Stored size too large: "));
  }
  // 16 + 12 + 4 + 39 + 8122 = 8193, one byte over.
  EXPECT_EQ(Raised([&] { db->SetProperty("p", std::string(8122, 'w')); }),
            "Stored size too large: 8193");
  Reopen();
  // The refused statements have left no packets behind.
  EXPECT_EQ(storage->GetPacketCount(), packets);

  Execute(*db, "CREATE TABLE U (A BYTE)");
  // U has taken the last four bytes, so the id of a third table would end at 8196.
  EXPECT_EQ(db->ExecuteQuery("CREATE TABLE V (A BYTE)", false), "Stored size too large: 8196");
  Reopen();
  EXPECT_EQ(db->GetTableCount(), 2);
  EXPECT_EQ(db->GetIndexes()->GetCount(), 1637);
  EXPECT_EQ(db->GetProperty("p"), std::string(8117, 'v'));
}

// A safe file that its container opens at the older header, past a damaged newer one, but whose
// database does not load from there, is refused by one error that names both headers, and nothing
// is logged: neither the header used, nor changes given up, since there were none.
TEST_F(StoredDatabaseTest, ADatabaseThatDoesNotLoadPastADamagedHeaderIsRefusedNamingBoth) {
  constexpr size_t kHeaderSize = 4096;
  constexpr size_t kGeneration = 56;
  Execute(*db, "CREATE HASH INDEX H MANUAL");
  db = nullptr;
  const auto set_class = [&](std::byte value) {
    PacketWriter(*storage, storage->GetRoot(kIndexesRoot)).bytes()[4] = value;
    storage->Commit();
  };
  // Read before the damage, so that the second commit can put the right class back.
  const std::byte sound = PacketReader(*storage, storage->GetRoot(kIndexesRoot)).bytes()[4];
  // The order matters: the older header must lead to the invalid class and the newer one to the
  // sound state, so that losing the newer one exposes the bad one.
  set_class(std::byte{20});
  set_class(sound);
  storage = nullptr;
  // The two headers lie one after the other in page 0. The storage is closed by now, so it cannot
  // write them again.
  const ByteSpan headers = pages->LockPage(0, true);
  const auto generation = [&](size_t which) {
    return LoadLE<int32_t>(headers, which * kHeaderSize + kGeneration);
  };
  const size_t newer = generation(1) > generation(0) ? 1 : 0;
  const std::string expected = Format(
      "Invalid CRC for header %d, and header %d of generation %d does not hold a readable state: "
      "RkTableIndexes: invalid index class",
      newer, 1 - newer, generation(1 - newer));
  // Changing the last byte of the newer header, 4095 or 8191 in the page, breaks its CRC but
  // leaves its generation as it was.
  headers[(newer + 1) * kHeaderSize - 1] ^= std::byte{0xFF};
  pages->UnLockPage(0);

  // Capturing starts only now, so that it covers the opening and nothing of the preparation.
  const LogCapture log;
  EXPECT_EQ(Raised([&] { LoadDatabase(RkOpenPacketStorage(pages), DatabaseModel::Provider()); }),
            expected);
  EXPECT_THAT(log.Lines(llError), IsEmpty());
}

TEST_F(StoredDatabaseTest, PropertiesThatAreNotWellFormedAreRefusedForReadingToo) {
  db->SetProperty("a", "1");
  db->Flush();
  // The property text ends the packet, so this replaces the final bracket of its closing tag. The
  // database still reopens, and the fault shows only when a property is used.
  PacketWriter(*storage, storage->GetRoot(kDatabaseRoot)).bytes().back() = std::byte{' '};
  Reopen();
  EXPECT_EQ(Raised([&] { db->GetProperty("a"); }), "Invalid property XML");
  EXPECT_EQ(Raised([&] { db->SetProperty("a", "2"); }), "Invalid property XML");
}

TEST(DamagedDatabaseTest, RowsThatShareAPacketAreNotMultiplied) {
  const TempDir dir;
  Ref<IRkDBDatabase> db = RkCreateDatabase(dir.File("a"), false, nullptr);
  Execute(*db, "CREATE TABLE T (S STRING)");
  // The long row gets id 2000, and the 1999 empty ones after it take the ids below.
  Execute(*db, "INSERT INTO T 2000 VALUES ('" + std::string(8000, 'x') + "')");
  for (int i = 1; i < 2000; ++i) Execute(*db, "INSERT INTO T VALUES ('')");
  db->Flush();
  {
    // Every row now leads to the packet of row 2000. Read one by one they would come to 2000 *
    // 8000 bytes, or 16 million, though the file holds that text once.
    const Ref<RkPersistDataFile> directory = DirectoryOf(*db->GetTable(0));
    for (int i = 0; i < 1999; ++i) directory->SetLong(i, directory->GetLong(1999));
  }
  Ref<IRkDBDataUtils> utils;
  RkDBDataUtils(utils);
  EXPECT_EQ(Raised([&] { utils->MakeUpdate(db->GetTable(0), db->GetTable(0)); }),
            "The rows of a table are larger than its container");
  db = nullptr;
  EXPECT_EQ(Raised([&] { RkOptimiseDatabase(dir.File("a"), dir.File("b"), nullptr); }),
            "The copy outgrows its source, which must be damaged");
}

// The values of the first field by row id, as the table lists and reads them.
std::map<int32_t, int64_t> ValuesOf(IRkDBTable& table) {
  std::map<int32_t, int64_t> values;
  for (const int32_t row_id : Members(*table.GetExistingRows())) {
    values[row_id] = table.GetScalarValue(row_id, 0).ToInt64();
  }
  return values;
}

// Rows 2, 3 and 5 lose their place in the directory, as damage could make them, without being
// listed as free. They are still listed, so that a host finds them, and a read refuses them; a
// delete, a write and an optimised copy mend them.
TEST(DamagedDatabaseTest, ARowThatIsListedButHoldsNothingIsMended) {
  const TempDir dir;
  Ref<IRkDBDatabase> db = RkCreateDatabase(dir.File("a"), false, nullptr);
  Execute(*db, "CREATE TABLE T (A INTEGER)");
  for (int i = 1; i <= 6; ++i) Execute(*db, Format("INSERT INTO T VALUES (%d)", i));
  db->Flush();
  for (const int32_t row_id : {2, 3, 5}) DirectoryOf(*db->GetTable(0))->SetLong(row_id - 1, 0);
  db = nullptr;

  db = RkOpenDatabase(dir.File("a"), true, nullptr);
  Ref<IRkDBTable> table = db->GetTable(0);
  std::vector<std::string> heard;
  table->AddListener(
      "", MakeRef<TextListener>([&](const std::string& change) { heard.push_back(change); }));
  EXPECT_EQ(Members(*table->GetExistingRows()), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Raised([&] { table->GetDocument(2); }), "Row 2 is neither stored nor listed as free");
  // There was no row to delete, hence false, but the id is now free: reading it gives null where
  // it raised an error before.
  EXPECT_FALSE(table->Delete(2));
  EXPECT_EQ(table->GetDocument(2), nullptr);
  Execute(*db, "INSERT INTO T 3 VALUES (30)");
  // Only the write is heard, and as a new row with no old one. Freeing row 2 told the listener
  // nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"3 #7 - > ( A: 30 )"}));
  EXPECT_EQ(table->GetScalarValue(3, 0).ToInt64(), 30);
  EXPECT_EQ(Members(*table->GetExistingRows()), (std::vector<int32_t>{1, 3, 4, 5, 6}));
  table = nullptr;
  db = nullptr;

  // Row 5 is still hollow here, so the copy itself has to mend it.
  RkOptimiseDatabase(dir.File("a"), dir.File("b"), nullptr);
  const std::map<int32_t, int64_t> model{{1, 1}, {3, 30}, {4, 4}, {6, 6}};
  db = RkOpenDatabase(dir.File("b"), true, nullptr);
  table = db->GetTable(0);
  EXPECT_EQ(ValuesOf(*table), model);
  EXPECT_EQ(table->GetDocument(5), nullptr);
  // Ids 2 and 5 are given out again, which shows that the copy lists both as free.
  EXPECT_EQ(table->Insert(table->NewGroup()), 2);
  EXPECT_EQ(table->Insert(table->NewGroup()), 5);
  // The source keeps its hollow row, since optimising mends the copy alone.
  db = RkOpenDatabase(dir.File("a"), false, nullptr);
  EXPECT_EQ(Raised([&] { db->GetTable(0)->GetScalarValue(5, 0); }),
            "Row 5 is neither stored nor listed as free");
}

// Freeing a hollow id is a change like any other: cut short at any step of the storage after the
// row is read, it leaves a safe database that commits nothing more, and reopens with the id as it
// was. A failure in that read changes nothing.
TEST_F(StoredDatabaseTest, AHollowIdThatFailsToBeFreedLeavesTheLastFlush) {
  constexpr int32_t kHollow = 2;
  int32_t refused = 0;
  // Each round builds a fresh database and fails one step later than the round before. The loop
  // ends with the first round in which the delete finishes before its failing step comes up.
  for (int64_t step = 0;; ++step) {
    SCOPED_TRACE(step);
    Create();
    Execute(*db, "CREATE TABLE T (A INTEGER)");
    for (int i = 1; i <= 3; ++i) Execute(*db, Format("INSERT INTO T VALUES (%d)", i));
    db->Flush();
    DirectoryOf(*db->GetTable(0))->SetLong(kHollow - 1, 0);
    // The hollow entry has to be part of the last flush, as that is the state a failed delete must
    // fall back to.
    db->Flush();

    pages->CountReads();
    pages->FailAt(step);
    const std::string failure = Raised([&] { db->GetTable(0)->Delete(kHollow); });
    // The pages must work again before the flush, so that an error from it comes from the refusal
    // to commit and not from the pages.
    const bool failed = pages->Heal();
    const std::string flush = Raised([&] { db->Flush(); });
    Reopen();
    const Ref<IRkDBTable> table = db->GetTable(0);
    if (!failed) {
      EXPECT_EQ(flush, kNothingRaised);
      EXPECT_EQ(Members(*table->GetExistingRows()), (std::vector<int32_t>{1, 3}));
      break;
    }
    EXPECT_EQ(failure, FailingPageStorage::kMessage);
    // A failure during the read has changed nothing, so the flush may succeed. After a later one
    // it must be refused.
    if (flush != kNothingRaised) {
      EXPECT_EQ(flush, "Cannot commit after a change that failed half-way: reopen the file");
      ++refused;
    }
    EXPECT_EQ(Members(*table->GetExistingRows()), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Raised([&] { table->GetDocument(kHollow); }),
              "Row 2 is neither stored nor listed as free");
    EXPECT_EQ(table->GetScalarValue(3, 0).ToInt64(), 3);
  }
  // Without this the test would also pass if no failure ever struck after the first change.
  EXPECT_GT(refused, 0);
}

TEST(PropertiesTest, AForeignTextIsReadAndKeptButNeverOverwritten) {
  EXPECT_EQ(ReadProperty("", "a"), "");
  const std::string foreign =
      "<?xml version=\"1.0\"?>\r\n<RkDB><x name='a' value='0'/><props value='0'/>"
      "<props value='1' name='a'/><props name='a' value='2'/></RkDB>\r\n";
  // The first props element named a wins, wherever its name attribute stands. The x element does
  // not count, and the props without a name is not found under an empty one.
  EXPECT_EQ(ReadProperty(foreign, "a"), "1");
  EXPECT_EQ(ReadProperty(foreign, ""), "");
  // Both entries for a give way to one at the end, while the other elements stay. The declaration
  // and the line breaks are not kept.
  EXPECT_EQ(WithProperty(foreign, "a", "3"),
            R"(<RkDB><x name="a" value="0"/><props value="0"/><props name="a" value="3"/></RkDB>)");
  for (const char* xml : {"<RkDB>", "<Other><props name='a' value='1'/></Other>"}) {
    EXPECT_EQ(Raised([&] { ReadProperty(xml, "a"); }), "Invalid property XML");
    EXPECT_EQ(Raised([&] { WithProperty(xml, "a", "1"); }), "Invalid property XML");
  }
}

TEST(LifecycleTest, NothingOpensBeforeTheTemporaryFileIsMadeUnderAFreeName) {
  const TempDir dir;
  EXPECT_EQ(Raised([] { RkInitializeModule(""); }), "Rk.v32 module allready initialized");
  const Ref<IRkPacketStorage> usual = RkGetTemporaryPacketStorage(true);
  // With no temporary storage the module counts as not initialized, so RkInitializeModule can be
  // run again below.
  RkSetTemporaryPacketStorage(nullptr);
  EXPECT_EQ(Raised([&] { RkCreateDatabase(dir.File("a"), false, nullptr); }),
            "TemporaryPacketStorage is NULL");

  // All 255 names that may be tried are taken by links to a file that does not exist. Following
  // one of them would create victim, which the count at the end would show.
  for (int number = 1; number <= 0xFF; ++number) {
    std::filesystem::create_symlink(dir.File("victim"), dir.File(Format("t%.2x", number)));
  }
  EXPECT_EQ(Raised([&] { RkInitializeModule(dir.File("t")); }),
            "Rk.v32: cannot create temporary storage");
  std::filesystem::remove(dir.File("tFF"));
  EXPECT_NO_THROW(RkInitializeModule(dir.File("t")));
  // Neither the database, nor a file behind a link, nor one that a kill would leave.
  EXPECT_EQ(std::ranges::distance(std::filesystem::directory_iterator(dir.path())), 0xFE);
  // The storage is shared by the whole process, so later tests need the usual one back.
  RkSetTemporaryPacketStorage(usual);
}

TEST(LifecycleTest, OptimisingReportsAFullDisk) {
  const TempDir dir;
  Ref<IRkDBDatabase> db = RkCreateDatabase(dir.File("source"), true, nullptr);
  Execute(*db, "CREATE TABLE T (A STRING)");
  Execute(*db, "INSERT INTO T VALUES ('" + std::string(100'000, 'x') + "')");
  // Closed before the limit is set, so that the limit meets the copy and not the source.
  db = nullptr;
  const FileSizeLimit limit(50'000);
  EXPECT_THROW(RkOptimiseDatabase(dir.File("source"), dir.File("copy"), nullptr), Exception);
}

}  // namespace
}  // namespace rkdb
