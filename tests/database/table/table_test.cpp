/*
 * Checks tables from the caller's side: groups of values become stored rows, are read back or
 * copied to another container, and are reported to listeners. A change is first checked against
 * the table's layout, then stored, and only then told to the listeners, those of single fields
 * before those of the whole table. The fixture's helpers work on its current table, so a test that
 * replaces the table must do so before it makes rows or adds listeners.
 */
#include "database/table/table.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <random>

#include "storage/factories.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"
#include "support/rows.h"
#include "support/schemas.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Stands where the database does, and reports its last release.
class TableOwner final : public RkPersistObjectByAction {
 public:
  using RkPersistObjectByAction::RkPersistObjectByAction;

  uint8_t ClassID() const override { return 0; }
  std::string_view ClassName() const override { return "TableOwner"; }
  // A test must set closing before the last reference goes: calling an empty std::function throws,
  // and leaving a noexcept method that way ends the program.
  void BeforeDestruction() noexcept override { closing(); }

  Ref<RkPersistTable> table;
  std::function<void()> closing;
};

class TableTest : public testing::Test {
 protected:
  // Takes the layout of the current table, which must have an integer first and a string second.
  Ref<IRkDBGroup> Row(int32_t id, std::string_view name) const {
    const Ref<IRkDBGroup> row = table->NewGroup();
    row->GetValueItem(0)->SetValue(id);
    row->GetValueItem(1)->SetValue(name);
    return row;
  }

  // An empty field name listens to whole rows. The text heard, such as "1 #3 'a' > 'b'", gives the
  // row id, the change count, the old value and the new one, with "-" where there is none.
  void Listen(std::string_view field, std::function<void(const std::string&)> hear) const {
    table->AddListener(field, MakeRef<TextListener>(std::move(hear)));
  }

  void Record(const std::string& field) {
    Listen(field,
           [this, field](const std::string& change) { heard.push_back(field + ": " + change); });
  }

  // Members are initialized in this order, which matters: storage needs pages, and table needs
  // columns and storage.
  const std::vector<Column> columns{{"Id", dbtInteger}, {"Name", dbtString}};
  const Ref<FailingPageStorage> pages = MakeRef<FailingPageStorage>();
  const Ref<IRkPacketStorage> storage = RkCreatePacketStorage(pages, false, "");
  Ref<RkPersistTable> table = NewTable(columns, storage);
  std::vector<std::string> heard;
};

TEST_F(TableTest, KeepsItsSchemaAndRowsThroughSaveAndCopy) {
  for (const bool compressed : {false, true}) {
    table = NewTable(AllKindsOfColumn(), storage, compressed);
    // A compressed table needs its compressor before it stores or reads a row.
    table->SetRowCompression(MakeRef<ReversingCompression>());
    std::mt19937 random(4);
    std::map<int32_t, Ref<IRkDBGroup>> model;
    for (int step = 0; step < 100; ++step) {
      const Ref<IRkDBDocument> document = table->GetOrCreateDocument(1 + random() % 40);
      FillAtRandom(*document->GetData(), random);
      table->Update(document);
      model[document->GetDocID()] = document->GetData();
      const int32_t gone = 1 + random() % 40;
      // Delete tells whether there was a row to remove, which the model knows from its own erase.
      EXPECT_EQ(table->Delete(gone), model.erase(gone) == 1);
    }

    const auto target = RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, "");
    // The reopened table is given no compressor, so the copy has to carry compressed rows over
    // without unpacking them.
    const int32_t id = MakeRef<RkPersistTable>(storage, table->Save())->StoreInstanceTo(target);
    const auto copy = MakeRef<RkPersistTableDetailed>(target, id);
    copy->SetRowCompression(MakeRef<ReversingCompression>());
    EXPECT_EQ(copy->TableGuid(), table->TableGuid());
    const RkPersistStructInfo& schema = copy->StructInfo();
    EXPECT_EQ(schema.FieldAt(7).LinkTable, "Other");
    EXPECT_EQ(schema.FieldAt(9).StructInfo->GetFieldInfo(1).StructInfo->GetName(), "T.Addr.Geo");
    EXPECT_EQ(copy->GetExistingRows()->Count(), std::ssize(model));
    for (const auto& [row_id, row] : model) {
      ASSERT_EQ(copy->GetDocument(row_id)->GetData()->AsText(), row->AsText());
      EXPECT_EQ(DataText(copy->GetRowData(row_id, "Items")), DataText(row->GetItem(10)));
      for (int32_t field = -1; field <= 12; ++field) {
        // Only fields 0 to 7 can be read as single values; -1 and the numbers from 8 on give null
        // instead of raising.
        const bool reachable = field >= 0 && field < 8;
        EXPECT_EQ(copy->GetScalarValue(row_id, field),
                  reachable ? row->GetValueItem(field)->GetValue() : Variant::Null());
      }
    }
    // Ids were drawn from 1 to 40, so 41 never had a row.
    EXPECT_FALSE(copy->GetDocument(41) || copy->GetRowData(41, ""));
    EXPECT_TRUE(copy->GetScalarValue(41, 0).IsNull());
    copy->Erase();
    EXPECT_EQ(target->GetPacketCount(), 0);
  }
}

TEST_F(TableTest, StartPacketsHaveTheirStoredForm) {
  table = NewTable({{"L[]", dbtLink}}, storage, true);
  const std::string start = RkReadPacketString(*storage, table->Save());
  const auto bytes_of = [](auto value) { return std::string(AsChars(BytesOf(value))); };
  // A string is stored as a 4-byte length, lowest byte first, and then its characters: here 1 and
  // "T".
  const std::string name = FromHex("01 00 00 00 54");
  const int32_t schema_id = table->StructInfo().ID();
  EXPECT_EQ(start,
            name + bytes_of(table->TableGuid()) + bytes_of(schema_id) + FromHex("00000000 01"));

  // The brackets of "L[]" are not part of the stored name, which is "L" alone.
  const std::string field = bytes_of(table->StructInfo().FieldAt(0).Guid) + FromHex("01000000 4C");
  EXPECT_EQ(RkReadPacketString(*storage, schema_id),
            name + bytes_of(1) + field + FromHex("07 01 00 05000000") + "Other");

  // Puts 9 where the value type 7 stood above; the two spaces only fill the two bytes that follow
  // it.
  const int32_t damaged = storage->AddPacket(AsBytes(name + bytes_of(1) + field + "\x09  "));
  EXPECT_EQ(Raised([&] { MakeRef<RkPersistStructInfo>(storage, damaged); }), "Invalid value type");
}

TEST_F(TableTest, ASchemaTooLargeToSaveIsRefusedAtOnce) {
  const std::vector<Column> wide(400, {"Field", dbtByte});
  // A field takes 28 bytes: 16 for its GUID, 9 for its name with the length, and 3 for the type
  // and the two bytes after it. 400 fields make 11200, and the table's name and the field count
  // add 5 and 4.
  EXPECT_EQ(Raised([&] { NewTable(wide, storage); }), "Stored size too large: 11209");
  EXPECT_EQ(Raised([&] {
              // Here the inner group's schema is too large. Its name is the path "T.G", two
              // characters longer than "T", which gives 11211.
              NewTable({{"G", dbtGroup, wide}}, storage);
            }),
            "Stored size too large: 11211");
  // The refusal comes before a packet is stored, so there is nothing to clean up.
  EXPECT_EQ(storage->GetPacketCount(), 0);
}

TEST_F(TableTest, TakesOnlyGroupsOfItsLayout) {
  // The group comes from a second table made with the given columns, so the layout alone decides
  // whether it is taken.
  const auto insert = [&](const std::vector<Column>& other) {
    return Raised([&] { table->Insert(NewTable(other)->NewGroup()); });
  };
  table = NewTable({{"A", dbtInteger}, {"G", dbtGroup, {{"B", dbtByte}}}});
  const std::string refusal = "The group does not have the layout of table \"T\"";
  EXPECT_EQ(insert({{"A", dbtInteger}}), refusal);
  EXPECT_EQ(insert({{"A", dbtInteger}, {"B", dbtByte}}), refusal);
  EXPECT_EQ(insert({{"A", dbtInteger}, {"G", dbtGroup, {{"B", dbtInt30}}}}), refusal);
  EXPECT_EQ(insert({{"A", dbtInteger}, {"G[]", dbtGroup, {{"B", dbtByte}}}}), refusal);
  EXPECT_EQ(Raised([&] { table->Update(NewTable(columns)->GetOrCreateDocument(1)); }), refusal);
  EXPECT_THROW(table->Insert(nullptr), Exception);
  EXPECT_THROW(table->Update(nullptr), Exception);
  EXPECT_EQ(table->GetChangeCount(), 0);
  // Field names do not matter, and a link may stand where the layout has an integer.
  EXPECT_EQ(insert({{"X", dbtLink}, {"Y", dbtGroup, {{"Z", dbtByte}}}}), "(nothing raised)");
}

TEST_F(TableTest, ACompressedTableNeedsACompressorThatGivesBytes) {
  struct Swallowing : Implements<IRkDBClientRowCompression> {
    std::string ConvertRow(std::string_view data, bool compress) override {
      // Unpacking still works, so the update below can load its document and fails only when it
      // packs the row again.
      return compress ? "" : ReversingCompression().ConvertRow(data, false);
    }
  };
  table = NewTable(columns, storage, true);
  table->SetRowCompression(MakeRef<ReversingCompression>());
  table->Insert(Row(1, "a"));
  RkDBBinaryRec stored;
  table->RecStorage().ReadRecord(1, stored);
  // After the leading 7A come the row's bytes in reverse: 01 00 00 00 for Id, 01 for the length of
  // the name and 61 for "a".
  EXPECT_EQ(stored.Data, FromHex("7A 61 01 00 00 00 01"));

  table->SetRowCompression(MakeRef<Swallowing>());
  EXPECT_EQ(Raised([&] { table->Update(table->GetDocument(1)); }),
            "Cannot store a row of no bytes");
  table->SetRowCompression(nullptr);
  EXPECT_EQ(Raised([&] { table->Insert(Row(2, "b")); }), "Cannot read compressed record");
  EXPECT_EQ(Raised([&] { table->GetScalarValue(1, 0); }), "Cannot read compressed record");
  // Only the first insert counts; changes that failed leave the count alone.
  EXPECT_EQ(table->GetChangeCount(), 1);
}

TEST_F(TableTest, TellsTheFieldListenersInSchemaOrderAndThenTheTables) {
  // Registration runs opposite to the order expected below, so that order can only come from the
  // schema.
  for (const char* field : {"", "Name", "Id"}) Record(field);
  EXPECT_EQ(Raised([&] { Record("name"); }), "Field \"name\" not found");
  EXPECT_THROW(table->AddListener("", nullptr), Exception);
  table->Insert(Row(7, "a"));
  // Replacing a row counts twice, so the number goes from 1 to 3. The Id listener is told even
  // though 7 stays 7.
  table->Update(MakeRef<RkDBDocumentImpl>(1, Row(7, "b")));
  // There is no row 2, so nobody is told and the count stays at 3.
  table->Delete(2);
  table->Delete(1);
  EXPECT_THAT(
      heard,
      ElementsAre("Id: 1 #1 - > 7", "Name: 1 #1 - > 'a'", ": 1 #1 - > ( Id: 7, Name: 'a' )",
                  "Id: 1 #3 7 > 7", "Name: 1 #3 'a' > 'b'", StartsWith(": 1 #3 ( Id"),
                  "Id: 1 #4 7 > -", "Name: 1 #4 'b' > -", ": 1 #4 ( Id: 7, Name: 'b' ) > -"));
}

TEST_F(TableTest, AListenerMayChangeRowsAndAddListeners) {
  Listen("Id", [&](const std::string& change) {
    // The insert below calls this listener again for row 2; without this return it would go on
    // inserting.
    if (!change.starts_with("1 ")) return;
    // Makes the field's list of listeners grow while the table is going through it.
    for (int i = 0; i < 50; ++i) Listen("Id", [](const std::string&) {});
    Record("Id");
    table->Insert(Row(8, "inner"));
  });
  Record("Name");
  table->Insert(Row(7, "outer"));
  // The outer row is stored before its listeners run, so the inner one gets id 2, and Name hears
  // of row 1 when the count is already 2. The recorder added to Id does not hear the change that
  // was under way.
  EXPECT_THAT(heard,
              ElementsAre("Id: 2 #2 - > 8", "Name: 2 #2 - > 'inner'", "Name: 1 #2 - > 'outer'"));
}

TEST_F(TableTest, AnOwnerThatAListenerReleasesClosesAfterTheChange) {
  auto owner = MakeRef<TableOwner>(storage, 0);
  owner->table = table;
  owner->closing = [&] { heard.emplace_back("closed"); };
  table->SetOwner(owner.Get());
  Ref<IRkDBGroup> row = Row(7, "a");
  const Ref<IRkDBGroup> kept_row = Row(8, "b");
  // The listener holds a copy of this token, so the use count shows at the end whether the
  // listener still exists.
  const auto token = std::make_shared<int>();
  Listen("Id", [&, token](const std::string&) {
    // These may be the last outside references, and row is the very variable passed to Insert, so
    // the running call must hold what it still needs.
    owner = nullptr;
    table = nullptr;
    row = nullptr;
  });
  Record("Name");
  table->Insert(row);
  EXPECT_THAT(heard, ElementsAre("Name: 1 #1 - > 'a'", "closed"));
  EXPECT_EQ(token.use_count(), 1) << "a row must keep no listener alive";
  EXPECT_EQ(kept_row->AsText(), "( Id: 8, Name: 'b' )");
}

TEST_F(TableTest, OnlyAFailureOfTheContainerKeepsAChangeFromBeingCommitted) {
  const auto safe_pages = MakeRef<FailingPageStorage>();
  const auto safe = RkCreatePacketStorage(safe_pages, true, "");
  table = NewTable(columns, safe);
  // For row 1 the listener itself refuses; for row 2 it makes the container fail while adding a
  // packet.
  Listen("Id", [&](const std::string& change) {
    if (change.starts_with("1 ")) throw Exception("Refused by the host");
    safe_pages->FailAt(0);
    safe->AddPacket(AsBytes("an index's packet"));
  });
  Record("Name");

  EXPECT_EQ(Raised([&] { table->Insert(Row(7, "a")); }), "Refused by the host");
  // The listener's exception reaches the caller, but the row stays stored and can be committed.
  EXPECT_TRUE(table->GetDocument(1));
  EXPECT_NO_THROW(safe->Commit());

  EXPECT_EQ(Raised([&] { table->Insert(Row(8, "b")); }), FailingPageStorage::kMessage);
  EXPECT_THROW(safe->Commit(), Exception);
  // An exception from the Id listener ends the round, so Name hears of neither row.
  EXPECT_THAT(heard, ElementsAre());
}

}  // namespace
}  // namespace rkdb
