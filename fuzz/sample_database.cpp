/*
 * Builds a small database, keeps its file as an image in two forms, and supplies the steps that
 * read, search and change a database. `OpenSample` copies the image into new pages, so no input
 * sees what an earlier one did. The steps walk tables and indexes through `TryEachTable` and
 * `TryEachIndex`, which stop at `kFew`, so that a damaged count cannot make a run endless, and
 * which go on after a step that raises. `RequireSound` has no such guard: what is raised there
 * reaches its caller.
 */
#include "sample_database.h"

#include "database/database.h"
#include "database/lifecycle.h"
#include "page_patches.h"
#include "platform/cast.h"
#include "storage/bitmap/bit_page.h"
#include "storage/factories.h"
#include "support/host_callbacks.h"
#include "support/rows.h"

namespace rkdb {
namespace {

constexpr int32_t kFew = 12;
constexpr int32_t kFarRow = 40000;  // in another page of a set, and beyond a hole in a directory

void Execute(IRkDBDatabase& db, const std::string& statement) {
  // A refused statement is reported as text, so an empty string means success.
  const std::string error = db.ExecuteQuery(statement, false);
  Require(error.empty(), error);
}

void Fill(IRkDBDatabase& db) {
  for (const std::string& statement : SampleStatements()) Execute(db, statement);
  for (const std::string row :
       {"('red', 1, [1, 2], 'red reed')", "('blue', 2, [2, 70000], 'Blue')",
        "('red', 2, [], 'reed red x', 7, 300, -1, 2.5, 1, (5, (['a', 'b'])), [([1], 2), ([], 3)])",
        "('gone', 3, [3], 'gone red')", "('red', 1, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])"}) {
    Execute(db, "INSERT INTO Item VALUES " + row);
  }
  Execute(db, Format("INSERT INTO Item %d VALUES ('red', 2, [2], 'red')", kFarRow));
  Execute(db, "INSERT INTO Note VALUES ('short')");
  // Longer than a page, so this row cannot lie in one page unless compression shrinks it.
  Execute(db, "INSERT INTO Note VALUES ('" + std::string(kPageSize + 100, 'x') + "')");
  // The fourth row inserted is the one with the key 'gone'.
  db.GetTableByName("Item")->Delete(4);
  db.SetProperty("name", "a <value>");

  const Ref<IRkBitArray> bits = db.AllocBitArray();
  for (const int32_t bit : {1, 3, 9, 200, (1 << 23) + 1}) bits->SetBit(bit, true);
  bits->SetRange(kFarRow, 3 * kFarRow, true);
  // Neighbouring pages are expanded together, each in the way that suits its density.
  int32_t page = 5;
  // The eight steps go to pages 5 to 12 in turn; a smaller step sets more bits.
  for (const int32_t step : {9000, 40, 700, 27, 150, 700, 25, 23}) {
    for (int32_t bit = 0; bit < kBitPageBits; bit += step)
      bits->SetBit(page * kBitPageBits + bit, true);
    ++page;
  }
  db.GetIndexes()->GetManualBitIndex("Chosen")->SetBits(2, bits);
  const Ref<IRkDataFile> keys = db.GetIndexes()->GetUsualIndex("Order")->GetDataFile();
  // Rows 1, 2 and 3 get 0, 1 and -1, and so on, which gives the index negative keys and many equal
  // ones.
  for (int32_t row_id = 1; row_id < kFew; ++row_id) keys->SetLong(row_id, row_id % 3 - 1);
}

std::string MakeImage(bool safe) {
  const Ref<IRkPageStorage> pages = RkCreateMemPageStorage(kPageSize);
  // The reference to the database ends with this statement, before `ImageOf` reads the pages.
  Fill(*LoadDatabase(RkCreatePacketStorage(pages, safe, "RkDB"), SampleProvider()));
  return ImageOf(*pages);
}

template <class Step>
void TryEachTable(IRkDBDatabase& db, Step step) {
  int32_t count = 0;
  // If the count raises it stays 0, and no table is tried.
  Try([&] { count = db.GetTableCount(); });
  for (int32_t i = 0; i < std::min(count, kFew); ++i) {
    Try([&] {
      if (const Ref<IRkDBTable> table = db.GetTable(i)) step(*table);
    });
  }
}

void Search(IRkDBHashIndex& index, IRkDBDatabase& db) {
  TryEachTable(db, [&](IRkDBTable& table) {
    // The key is the first field of each table in turn, not just of the table that the index is
    // on.
    const Ref<IRkDBDataObject> key = table.GetOrCreateDocument(1)->GetData()->GetItem(0);
    SomeMembers(*index.Find(key));
  });
}

void Search(IRkDBBitIndex& index, IRkDBDatabase& db) {
  const Ref<IRkBitArray> values = db.AllocBitArray();
  for (const int32_t value : {1, 2, 3, 12, 70000}) {
    // The set grows with each turn, so the union below is of all five values.
    values->SetBit(value, true);
    Try([&] { SomeMembers(*index.GetBits(value)); });
  }
  // Not guarded here: an exception ends the work on this index and is caught in `TryEachIndex`.
  const Ref<IRkBitArray> rows = index.GetUnion(values, {});
  for (const RkBitOp op : {boXor, boNotAnd, boAnd}) rows->Combine(index.GetBits(2), op)->Count();
}

void Search(IRkDBUsualIndex& index, IRkDBDatabase& db) {
  const Ref<IRkBitArray> rows = db.AllocBitArray();
  rows->SetRange(1, kFew, true);
  rows->SetBit(kFarRow, true);
  index.Sort(rows, false, {});
  rows->Remap(index.GetDataFile(), {});
}

void Search(IRkDBStringIndex& index, IRkDBDatabase& /*db*/) {
  for (const std::string_view pattern : {"red", "r* #reed", "*ed", "~rex"}) {
    // Each pattern has its own guard, so a refused one does not keep the next from being tried.
    Try([&] {
      if (const auto rows = index.Search(pattern, idx_smWords, {})) SomeMembers(*rows);
    });
  }
  index.Search("bl?e", idx_smText, {});
}

template <class Kind, class Step>
void TryEachIndex(IRkDBDatabase& db, Step step) {
  // Only the step is guarded. An exception from the collection, its count or `GetIndex` ends the
  // whole walk and reaches the caller.
  const Ref<IRkDBIndexCollection> indexes = db.GetIndexes();
  for (int32_t i = 0; i < std::min(indexes->GetCount(), kFew); ++i) {
    const Ref<IRkDBIndex> index = indexes->GetIndex(i);
    if (auto* of_kind = dynamic_cast<Kind*>(index.Get())) Try([&] { step(*of_kind); });
  }
}

}  // namespace

Inputs SampleStatements() {
  // The tables come first because the indexes name them. `Fill` looks up Item, Order and Chosen by
  // name, and the external name Lengths must match the callback in `SampleProvider`.
  return {
      R"(CREATE TABLE Item (Key STRING, Kind BYTE, Tags INTEGER[], Title STRING, W WORD, N INT30,
           L INT64, D DOUBLE, R LINK(Item)[$], G (X INT30, H (Y STRING[])), A (Z WORD[], B BYTE)[]))",
      "CREATE TABLE Note (Text STRING) COMPRESSED",
      "CREATE HASH INDEX Keys ON Item FIELD Key",
      "CREATE BIT INDEX Tags ON Item FIELD Tags",
      "CREATE STRING INDEX Titles ON Item FIELD Title",
      "CREATE STRING INDEX Codes (SingleWord) ON Item FIELD Key",
      "CREATE USUAL INDEX Order ON Item FIELD Kind",
      "CREATE BIT INDEX Lengths ON Note EXTERNAL Lengths",
      "CREATE BIT INDEX Chosen MANUAL",
  };
}

Ref<IRkDBClientCallbackProvider> SampleProvider() {
  const auto provider = MakeRef<CallbackProvider>();
  provider->compression = MakeRef<ReversingCompression>();
  provider->callbacks["Lengths"] =
      MakeRef<Callback>(dbtInteger, false, [](IRkDBGroup& row, IRkDBDataObject& value) {
        value.AsValue()->SetValue(Count32(row.AsText()));
      });
  return provider;
}

const std::string& SampleImage(bool safe) {
  // Both images are made at the first call, and `safe` picks one as index 0 or 1.
  static const std::string images[] = {MakeImage(false), MakeImage(true)};
  return images[safe];
}

Ref<IRkDBDatabase> OpenSample() {
  return LoadDatabase(RkOpenPacketStorage(PagesOf(SampleImage(false))), SampleProvider());
}

void ReadTables(IRkDBDatabase& db) {
  Try([&] { db.GetProperty("name"); });
  TryEachTable(db, [](IRkDBTable& table) {
    for (const int32_t row_id : SomeMembers(*table.GetExistingRows())) {
      // The field number runs from 0 to 2, so for Note, which has one field, it is often beyond
      // the last.
      Try([&] { table.GetScalarValue(row_id, row_id % 3); });
      Try([&] {
        if (const Ref<IRkDBDocument> document = table.GetDocument(row_id)) document->AsText();
      });
    }
  });
}

void SearchIndexes(IRkDBDatabase& db) {
  // The type of index chooses the overload of `Search`.
  const auto search = [&](auto& index) { Search(index, db); };
  TryEachIndex<IRkDBHashIndex>(db, search);
  TryEachIndex<IRkDBBitIndex>(db, search);
  TryEachIndex<IRkDBUsualIndex>(db, search);
  TryEachIndex<IRkDBStringIndex>(db, search);
}

void ChangeTables(IRkDBDatabase& db) {
  Try([&] { db.SetProperty("name", "another"); });
  Try([&] { db.ExecuteQuery("INSERT INTO Item 1 (Title, Tags) VALUES ('x red a', [3])", false); });
  TryEachTable(db, [](IRkDBTable& table) {
    Try([&] { table.Delete(2); });
    Try([&] { table.Delete(kFarRow); });
    Try([&] { table.Insert(table.GetOrCreateDocument(3)->GetData()); });
    Try([&] { table.Insert(table.NewGroup()); });
    // Has no `Try` of its own; being last, it can leave the guard to `TryEachTable`.
    table.Update(table.GetOrCreateDocument(kFew));
  });
}

void ChangeIndexes(IRkDBDatabase& db) {
  TryEachIndex<IRkDBUsualIndex>(db, [](IRkDBUsualIndex& index) {
    // The far key is written before the file is cut, so that the cut has something to remove.
    index.GetDataFile()->SetLong(kFarRow, 1);
    index.GetDataFile()->Truncate(kFew);
  });
  TryEachIndex<IRkDBManualBitIndex>(db, [](IRkDBManualBitIndex& index) {
    Try([&] { index.SetBits(1, index.GetBits(2)); });
    index.Clear();
  });
}

void RequireSound(IRkDBDatabase& db) {
  // Must come before `ImageOf`, which copies only what has reached the pages. The copy is opened
  // as a separate database, so nothing that `db` holds in memory can hide a loss.
  db.Flush();
  IRkPageStorage& pages = *InstanceAs<RkPersistDatabase>(db).Storage()->GetPageStorage();
  const Ref<IRkDBDatabase> reopened =
      LoadDatabase(RkOpenPacketStorage(PagesOf(ImageOf(pages))), SampleProvider());
  for (int32_t i = 0; i < reopened->GetTableCount(); ++i) {
    const Ref<IRkDBTable> table = reopened->GetTable(i);
    for (const int32_t row_id : SomeMembers(*table->GetExistingRows())) {
      Require(table->GetDocument(row_id) != nullptr, "a row that is listed can be read");
    }
  }
}

std::vector<int32_t> SomeMembers(IRkBitArray& bits) {
  // The vector is first the buffer for up to `kFew` numbers, and is then cut to as many as were
  // found.
  std::vector<int32_t> members(kFew);
  members.resize(bits.GetSomeBits(members.data(), kFew));
  return members;
}

}  // namespace rkdb
