// A host that does its worst whenever the library calls it, and one that passes what it should not.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <utility>

#include "host/database_fixture.h"
#include "support/host_callbacks.h"

namespace rkdb {
namespace {

using testing::HasSubstr;

using Action = std::function<void()>;
using Actions = std::map<std::string, Action>;

// A compressor, a logger and a listener that report each call. The listener spoils what it gets.
struct Spy : Implements<IRkDBClientRowCompression, IRkLogger, IRkDBDataListener> {
  // The action runs on each call from the library, whichever of the three interfaces it comes
  // through, so a single counter in the fixture can number them all.
  explicit Spy(Action action) : called(std::move(action)) {}

  // Both directions return the bytes unchanged, so a row still reads back as it was written
  // although its table is declared COMPRESSED. What matters here is that the host gets called.
  std::string ConvertRow(std::string_view data, bool /*compress*/) override {
    called();
    return std::string(data);
  }
  void Log(TRkLogLevel /*level*/, std::string_view /*text*/) override { called(); }
  void OnChange(int32_t /*row_id*/, int64_t /*change_count*/, const Ref<IRkDBDataObject>& old_data,
                const Ref<IRkDBDataObject>& new_data) override {
    // Either side may be null, and groups and arrays are left as they are. The value is
    // overwritten before the action runs, so it is already spoiled even when the action raises.
    for (const Ref<IRkDBDataObject>& data : {old_data, new_data}) {
      if (data && data->GetKind() == dkValue) data->AsValue()->SetValue(0);
    }
    called();
  }

  Action called;
};

// Row 1 is stored. Each row has one number in its three fields, and every index files it by that.
class HostileHostTest : public DatabaseFixture {
 protected:
  // Numbers 0 to 3 are checked: 1 is in the stored row, 2 and 3 are what the operations and
  // mischiefs write, and 0 is what the listener puts over the values it gets.
  static constexpr int32_t kNumbers = 4;

  HostileHostTest() {
    const auto own = MakeRef<CallbackProvider>();
    own->compression = spy;
    // The Own index is filed by field A through this callback, while Bits and Keys read field B
    // and Words reads C. They can be compared with each other only because Fill gives all three
    // fields the same number.
    own->callbacks["Number"] =
        MakeRef<Callback>(dbtInteger, false, [this](IRkDBGroup& group, IRkDBDataObject& value) {
          value.AsValue()->SetValue(group.GetValueItem(0)->GetValue());
          // There is deliberately no guard object here: when Called raises, the decrement is
          // skipped and the count stays above zero. ExpectIndexesToAgree then leaves out the Own
          // index, which never got its value.
          ++unfinished_callbacks;
          Called();
          --unfinished_callbacks;
        });
    provider = own;
    Rk_SetInternalPtr2(&logger, GetMemoryManager().GetMem);
  }
  // The logger is taken out first, so that the library no longer has it while the database closes
  // and before the member itself is destroyed.
  ~HostileHostTest() override {
    Rk_SetInternalPtr2(nullptr, GetMemoryManager().GetMem);
    ReleaseAll();
  }

  // Builds the same state for each attempt, so that no attempt inherits what an earlier mischief
  // did. The setup calls the host too, and relies on calls_left being negative so that none of
  // those calls sets off the mischief.
  void Start() {
    ReleaseAll();
    std::filesystem::remove(path);  // emptying it would wait for the disk
    Create(true);
    for (const char* statement :
         {"CREATE TABLE T (A INTEGER, B INTEGER, C STRING) COMPRESSED",
          "CREATE BIT INDEX Bits ON T FIELD B", "CREATE HASH INDEX Keys ON T FIELD B",
          "CREATE STRING INDEX Words ON T FIELD C", "CREATE BIT INDEX Own ON T EXTERNAL Number",
          "CREATE USUAL INDEX Order MANUAL", "INSERT INTO T VALUES (1, 1, 'w1')"}) {
      Execute(*db, statement);
    }
    db->Flush();
    table = db->GetTable(0);
    indexes = db->GetIndexes();
    // The listeners come after the first insert, which therefore goes into the indexes unspoiled.
    for (const char* field : {"A", "C", ""}) table->AddListener(field, spy);
    document = table->GetDocument(1);
    row = document->GetData();
    // The row in memory now says 2 while the table still holds 1. Inserting it adds a second row,
    // and updating with the document changes row 1 from 1 to 2.
    Fill(*row, 2);
    bits = table->GetExistingRows();
    unfinished_callbacks = 0;
  }

  // Also runs as a mischief, from inside a library call. The fixture then gives up its references
  // to the very objects that the call is working on, so the call can go on only with references of
  // its own.
  void ReleaseAll() {
    db = nullptr;
    table = nullptr;
    indexes = nullptr;
    document = nullptr;
    row = nullptr;
    bits = nullptr;
  }

  static void Fill(IRkDBGroup& group, int32_t number) {
    group.GetValueItem(0)->SetValue(number);
    group.GetValueItem(1)->SetValue(number);
    group.GetValueItem(2)->SetValue("w" + std::to_string(number));
  }

  // With calls_left at 2, the first two calls lower it to 1 and 0, and the third finds 0, lowers
  // it to -1 and runs the mischief. The count drops before the mischief starts, so host calls that
  // the mischief itself causes see a negative number and do not start it again.
  void Called() {
    if (calls_left-- == 0) mischief();
  }

  // An index whose own callback raised has missed that change.
  void ExpectIndexesToAgree(IRkDBDatabase& database) const {
    const Ref<IRkDBTable> rows = database.GetTable(0);
    const Ref<IRkDBIndexCollection> all = database.GetIndexes();
    const Ref<IRkDBValue> value = rows->NewGroup()->GetValueItem(1);
    for (int32_t number = 0; number < kNumbers; ++number) {
      // The expected ids come from the rows themselves: all existing rows, less those whose field
      // B differs from the number. The check therefore holds whatever the mischief inserted,
      // changed or deleted, and needs no record of it.
      std::vector<int32_t> ids = Members(*rows->GetExistingRows());
      std::erase_if(ids,
                    [&](int32_t id) { return rows->GetScalarValue(id, 1).ToInteger() != number; });
      value->SetValue(number);
      const std::string word = "w" + std::to_string(number);
      EXPECT_EQ(Members(*all->GetBitIndex("Bits")->GetBits(number)), ids);
      EXPECT_EQ(Members(*all->GetHashIndex("Keys")->Find(value)), ids);
      EXPECT_EQ(Members(*all->GetStringIndex("Words")->Search(word, idx_smText, nullptr)), ids);
      if (unfinished_callbacks != 0) continue;
      EXPECT_EQ(Members(*all->GetBitIndex("Own")->GetBits(number)), ids);
    }
  }

  // Moves the mischief one host call later each time until the operation finishes without reaching
  // it. An operation with three host calls is tried at 0, 1 and 2, and stops at 3.
  void TryEachAtEachCall(const Actions& operations, const Actions& mischiefs) {
    for (const auto& [operation_name, operation] : operations) {
      for (const auto& [mischief_name, action] : mischiefs) {
        SCOPED_TRACE(testing::Message() << mischief_name << " inside " << operation_name);
        mischief = action;
        int call = 0;
        while (TryAtCall(call, operation)) ++call;
        // An operation that never called the host would end the loop at once and prove nothing, so
        // at least one call is demanded.
        EXPECT_GT(call, 0);
      }
    }
  }

  // False when the operation does not call the host that often.
  bool TryAtCall(int call, const Action& operation) {
    SCOPED_TRACE(call);
    Start();
    // Armed only after Start, so that the count covers the calls of the operation alone.
    calls_left = call;
    // The operation may raise or succeed, and the result is ignored. What counts is the state of
    // the file afterwards.
    Raised(operation);
    // A count still at zero or above means that the mischief never ran: after three host calls, a
    // count of 3 has only come down to 0. Setting it to -1 also disarms the mischief before the
    // database is closed and reopened below, which may call the host again.
    if (std::exchange(calls_left, -1) >= 0) return false;
    ReleaseAll();
    Reopen();
    ExpectIndexesToAgree(*db);
    return true;
  }

  const Ref<Spy> spy = MakeRef<Spy>([this] { Called(); });
  Ref<IRkLogger> logger = spy;
  const TPercentCallBack progress = [this](uint8_t) { return Called(), false; };
  Ref<IRkDBTable> table;
  Ref<IRkDBIndexCollection> indexes;
  Ref<IRkDBDocument> document;
  Ref<IRkDBGroup> row;
  Ref<IRkBitArray> bits;

  // Empty until TryEachAtEachCall sets it. Tests that use Start alone depend on calls_left staying
  // negative, since calling an empty function raises.
  Action mischief;
  int calls_left = -1;  // before the mischief
  int unfinished_callbacks = 0;
};

// The mischiefs reach the same row and the same indexes as the change they interrupt. "flush" also
// opens the file as a crash would leave it in the middle of the change, and "write into the row"
// turns 2 into 3 in the object being stored, where rows and indexes must still agree on one
// number.
TEST_F(HostileHostTest, MayDoAnythingInsideAChange) {
  TryEachAtEachCall({{"insert", [&] { table->Insert(row); }},
                     {"update", [&] { table->Update(document); }},
                     {"delete", [&] { table->Delete(1); }}},
                    {{"raise", [] { throw Exception("No"); }},
                     {"release", [&] { ReleaseAll(); }},
                     {"insert", [&] { Query("INSERT INTO T VALUES (3, 3, 'w3')"); }},
                     {"update", [&] { Query("INSERT INTO T 1 VALUES (3, 3, 'w3')"); }},
                     {"delete", [&] { table->Delete(2), table->Delete(1); }},
                     {"flush", [&] { db->Flush(), ExpectIndexesToAgree(*OpenAfterCrash()); }},
                     {"add an index", [&] { Query("CREATE BIT INDEX More ON T FIELD B"); }},
                     {"write into the row", [&] { Fill(*row, 3); }}});
}

// "empty" deletes the only stored row and clears the set that "unite", "sort" and "remap" are
// walking through. "find" first puts 1 into the row, so that its key is one the index holds.
TEST_F(HostileHostTest, MayTakeAwayWhatAnyOtherCallWorksOn) {
  TryEachAtEachCall(
      {{"add an index", [&] { Query("CREATE BIT INDEX New ON T EXTERNAL Number"); }},
       {"read", [&] { table->GetOrCreateDocument(1); }},
       {"find", [&] { Fill(*row, 1), indexes->GetHashIndex("Keys")->Find(row->GetItem(1)); }},
       {"search", [&] { indexes->GetStringIndex("Words")->Search("w1", idx_smWords, progress); }},
       {"unite", [&] { indexes->GetBitIndex("Bits")->GetUnion(bits, progress); }},
       {"sort", [&] { indexes->GetUsualIndex("Order")->Sort(bits, true, progress); }},
       {"remap", [&] { bits->Remap(bits->ToDataFile(), progress); }}},
      {{"raise", [] { throw Exception("No"); }},
       {"release", [&] { ReleaseAll(); }},
       {"empty", [&] { table->Delete(1), bits->Clear(); }}});
}

// A set that the library did not make. Each call of `GetSomeBits` answers `claimed` members from 1
// on, whatever it was asked for; with `copies` its copy is another such set, which nothing
// shortens.
struct ForeignBits : Implements<IRkBitArray> {
  explicit ForeignBits(uint16_t claimed = 0, bool copies = false)
      : claimed(claimed), copies(copies) {}

  int32_t Count() override { return claimed; }
  void Clear() override {}
  bool PopFirst(int32_t&) override { return false; }
  Ref<IRkBitArray> Clone() override {
    return copies ? MakeRef<ForeignBits>(claimed, true) : nullptr;
  }
  void SetRange(int32_t, int32_t, bool) override {}
  Ref<IRkBitArray> Combine(const Ref<IRkBitArray>&, RkBitOp) override { return nullptr; }
  Ref<IRkDataFile> ToDataFile() override { return nullptr; }
  Ref<IRkBitArray> Remap(const Ref<IRkDataFile>&, const TPercentCallBack&) override { return {}; }
  bool GetBit(int32_t) override { return false; }
  void SetBit(int32_t, bool) override {}
  uint16_t GetSomeBits(int32_t* buffer, uint16_t count) override {
    // An int is not an Exception, so a caller that loops for ever fails EXPECT_THROW instead of
    // passing as a refusal.
    if (++calls > 100) throw 0;  // the library would go on for ever
    // Writes no more than the buffer was said to hold, even when the answer claims more: asked for
    // 4096 with 5000 claimed, it writes 1 to 4096 and returns 5000. Only the returned count lies.
    std::iota(buffer, buffer + std::min(count, claimed), 1);
    return claimed;
  }
  int32_t First() override { return claimed != 0 ? 1 : -1; }

  uint16_t claimed;
  bool copies;
  int calls = 0;
};

TEST_F(HostileHostTest, WhatIsMissingOrForeignIsRefusedAndSpoilsNothing) {
  Start();
  Execute(*db, "CREATE BIT INDEX Sets MANUAL");
  Ref<IRkDBDataUtils> utils;
  RkDBDataUtils(utils);
  const Ref<IRkBitArray> foreign = MakeRef<ForeignBits>();
  const Ref<IRkDataFile> keys = indexes->GetUsualIndex("Order")->GetDataFile();
  const Ref<IRkDBManualBitIndex> sets = indexes->GetManualBitIndex("Sets");
  const Action calls[] = {
      [&] { table->Insert(nullptr); },
      [&] { table->Update(nullptr); },
      [&] { table->AddListener("", nullptr); },
      [&] { table->Delete(-1); },
      [&] { bits->Combine(nullptr, boOr); },
      [&] { bits->Combine(foreign, boOr); },
      [&] { bits->Combine(bits, static_cast<RkBitOp>(9)); },
      [&] { bits->Remap(nullptr, nullptr); },
      [&] { bits->GetSomeBits(nullptr, 1); },
      [&] { keys->Write(0, nullptr, 1); },
      [&] { keys->Read(0, nullptr, 1); },
      [&] { keys->SetLong(INT32_MAX, 1); },
      [&] { sets->SetBits(1, nullptr); },
      [&] { sets->SetBits(1, foreign); },
      [&] { sets->GetUnion(nullptr, nullptr); },
      [&] { indexes->GetUsualIndex("Order")->Sort(nullptr, true, nullptr); },
      [&] { indexes->GetStringIndex("Words")->Search("w", RkDBStringIndexSearchMode{9}, nullptr); },
      [&] { utils->MakeUpdate(nullptr, table); },
      [&] { utils->MakeUpdate(table, nullptr); },
      [&] { utils->ApplyUpdate(nullptr, "\1"); },
      [&] { utils->ApplyUpdate(table, {}); },
  };
  // The pointer difference prints the position in the list of a call that was not refused, counted
  // from 0.
  for (const Action& call : calls) EXPECT_THROW(call(), Exception) << &call - calls;
  // A full batch of members but no copy, more members than were asked for, and a copy that never
  // gets shorter.
  for (const auto& [claimed, copies] : {std::pair{4096, false}, {5000, false}, {4096, true}}) {
    const Ref<IRkBitArray> lying = MakeRef<ForeignBits>(claimed, copies);
    EXPECT_THROW(indexes->GetUsualIndex("Order")->Sort(lying, true, nullptr), Exception) << claimed;
    EXPECT_THROW(indexes->GetBitIndex("Bits")->GetUnion(lying, nullptr), Exception) << claimed;
  }
  // Refused calls must leave nothing half done, either in memory or in what the flush writes, so
  // the check reads the file as a crash would leave it.
  db->Flush();
  ExpectIndexesToAgree(*OpenAfterCrash());
}

// An update carries rows as the table stores them, which a table of another layout or compression
// would read as other values without a word.
using ForeignTableTest = DatabaseFixture;

TEST_F(ForeignTableTest, AnUpdateIsMadeOnlyBetweenTablesThatStoreRowsAlike) {
  Create(false);
  Ref<IRkDBDataUtils> utils;
  RkDBDataUtils(utils);
  const auto tables = [&](std::string_view old_fields, std::string_view new_fields) {
    // The number of tables so far keeps the names apart: the first pair is Old0 and New0, the next
    // Old2 and New2. The LINK(Old0) layout further down needs that first pair.
    const std::string name = std::to_string(db->GetTableCount());
    Execute(*db, "CREATE TABLE Old" + name + " " + std::string(old_fields));
    Execute(*db, "CREATE TABLE New" + name + " " + std::string(new_fields));
    const Ref<IRkDBTable> newer = db->GetTableByName("New" + name);
    Ref<IRkDBGroup> row = newer->NewGroup();
    // 258 is 1 * 256 + 2, so it fills two bytes with different values and would not survive being
    // read as a single byte. An array field gets two elements instead.
    row->GetItem(0)->GetKind() == dkValue ? row->GetValueItem(0)->SetValue(258)
                                          : row->GetArrayItem(0)->SetCount(2);
    newer->Insert(row);
    return std::pair(db->GetTableByName("Old" + name), newer);
  };
  const auto first_field = [](IRkDBTable& table) {
    const Ref<IRkDBDataObject> field = table.GetDocument(1)->GetData()->GetItem(0);
    return field->GetKind() == dkValue ? field->AsValue()->AsText() : field->AsArray()->AsText();
  };
  const std::pair<const char*, const char*> refused[] = {
      {"(A INTEGER, B INTEGER)", "(A INT64)"},   {"(A DOUBLE)", "(A INT64)"},
      {"(A BYTE, B BYTE)", "(A WORD)"},          {"(A INT30)", "(A INTEGER)"},
      {"(A INTEGER[])", "(A STRING[])"},         {"(A (X INTEGER))", "(A (X INTEGER)[])"},
      {"(A INTEGER)", "(A INTEGER) COMPRESSED"}, {"(A INTEGER) COMPRESSED", "(A INTEGER)"},
  };
  for (const auto& [old_fields, new_fields] : refused) {
    const auto pair = tables(old_fields, new_fields);
    // The message is checked too, so that an error from some other cause does not count as the
    // refusal.
    EXPECT_THAT(Raised([&] { utils->MakeUpdate(pair.first, pair.second); }),
                HasSubstr("differ in layout"))
        << old_fields << " from " << new_fields;
  }
  // Names and links are not stored in a row.
  for (const auto& [old_fields, new_fields] :
       {std::pair{"(A INTEGER, B STRING)", "(N INTEGER, M STRING)"},
        {"(A INTEGER)", "(A LINK(Old0))"},
        {"(A WORD[]) COMPRESSED", "(B WORD[]) COMPRESSED"}}) {
    const auto [older, newer] = tables(old_fields, new_fields);
    // The old table is empty, so the update has to bring over row 1, which first_field then reads
    // from both tables.
    utils->ApplyUpdate(older, utils->MakeUpdate(older, newer));
    EXPECT_EQ(first_field(*older), first_field(*newer)) << old_fields << " from " << new_fields;
  }
}

// A row of the host's own class. It answers the typed getters from a row of the library, and leaves
// out the one that takes any kind.
struct ForeignRow : Implements<IRkDBGroup, IRkDBDocument> {
  explicit ForeignRow(Ref<IRkDBGroup> row) : row(std::move(row)) {}

  RkDBDataKind GetKind() override { return dkGroup; }
  Ref<IRkDBValue> AsValue() override { return nullptr; }
  // Makes a new reference from this, so the object must already be held by a Ref, as MakeRef
  // provides.
  Ref<IRkDBGroup> AsGroup() override { return Ref<IRkDBGroup>(this); }
  Ref<IRkDBArray> AsArray() override { return nullptr; }
  Ref<IRkDBStructInfo> GetStructInfo() override { return row->GetStructInfo(); }
  Ref<IRkDBDataObject> GetItem(int32_t) override { return nullptr; }
  Ref<IRkDBValue> GetValueItem(int32_t index) override { return row->GetValueItem(index); }
  Ref<IRkDBArray> GetArrayItem(int32_t index) override { return row->GetArrayItem(index); }
  Ref<IRkDBGroup> GetGroupItem(int32_t index) override { return row->GetGroupItem(index); }
  Ref<IRkDBDataObject> GetItemByName(std::string_view) override { return nullptr; }
  Ref<IRkDBValue> GetValueByName(std::string_view) override { return nullptr; }
  Ref<IRkDBArray> GetArrayByName(std::string_view) override { return nullptr; }
  Ref<IRkDBGroup> GetGroupByName(std::string_view) override { return nullptr; }
  std::string AsText() override { return row->AsText(); }

  // As the document of row 1.
  Ref<IRkDBGroup> GetData() override { return Ref<IRkDBGroup>(this); }
  int32_t GetDocID() override { return 1; }

  // Open to the test, which refills it between the insert and the update.
  Ref<IRkDBGroup> row;
};

TEST_F(HostileHostTest, ARowOfTheHostsOwnClassIsIndexedAsItIsStored) {
  Start();
  ReleaseAll();
  Reopen();  // without the listeners, which would make the indexes work on copies
  const Ref<IRkDBTable> rows = db->GetTable(0);
  const auto foreign = MakeRef<ForeignRow>(rows->NewGroup());
  Fill(*foreign->row, 2);
  EXPECT_EQ(rows->Insert(foreign), 2);
  Fill(*foreign->row, 3);
  // GetDocID answers 1, so this overwrites the row from Start, while the inserted row 2 keeps its
  // 2. The indexes must then give row 2 for number 2, row 1 for number 3 and nothing for number 1.
  rows->Update(foreign);
  ExpectIndexesToAgree(*db);
}

}  // namespace
}  // namespace rkdb
