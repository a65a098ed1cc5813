/*
 * Runs the row store next to a plain map and compares rows, ids and change counts as both go
 * through the same changes. A store is opened by the id of its start packet, where 0 begins an
 * empty one; Save gives that id for the same container and StoreInstanceTo gives one for another.
 * From the start packet the store reaches a directory with one slot for a row id, and some tests
 * edit these packets directly to see how the store treats damaged or unusual contents.
 */
#include "database/table/row_storage.h"

#include <gmock/gmock.h>
#include <rkdb/table.h>

#include <map>
#include <random>
#include <vector>

#include "storage/bitsets/bit_storage.h"
#include "support/container_fixture.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"

namespace rkdb {
namespace {

using Rows = std::map<int32_t, std::string>;

Ref<IRkPacketStorage> NewContainer(
    const Ref<IRkPageStorage>& pages = RkCreateMemPageStorage(kPageSize)) {
  return RkCreatePacketStorage(pages, false, "");
}

// Expects the listed rows and the readable rows to agree, so it does not suit a store with a
// listed row that raises when read.
Rows RowsOf(RkPersistRecStorage& store) {
  Rows rows;
  for (const int32_t row_id : Members(*store.GetExistingRows())) {
    RkDBBinaryRec rec;
    EXPECT_TRUE(store.ReadRecord(row_id, rec)) << row_id;
    rows[row_id] = rec.Data;
  }
  return rows;
}

int32_t LowestFreeId(const Rows& rows) {
  int32_t row_id = 1;
  while (rows.contains(row_id)) ++row_id;
  return row_id;
}

// The directory of the store that is saved under `id`.
Ref<RkPersistDataFile> OpenDirectory(const Ref<IRkPacketStorage>& storage, int32_t id) {
  // Bytes 12 to 15 of the start packet hold the directory's packet id, after the 8-byte change
  // count and the 4-byte change key.
  const std::string start = RkReadPacketString(*storage, id);
  return MakeRef<RkPersistDataFile>(storage, LoadLE<int32_t>(AsBytes(start), 12));
}

class RowStorageTest : public ContainerFixture {};

TEST_P(RowStorageTest, AgreesWithAMapThroughSavesAndCopies) {
  constexpr size_t kSizes[] = {1, 30, 30, 30, 500, 8192, 8193, 20000};
  auto store = MakeRef<RkPersistRecStorage>(storage, 0);
  Rows model;
  int64_t changes = 0;
  std::mt19937 random(3);
  for (int step = 1; step <= 900; ++step) {
    const RkDBBinaryRec rec{std::string(kSizes[random() % 8], static_cast<char>(step))};
    // Ids mostly stay within 1 to 80, so that rows are often hit again; a step divisible by 100
    // may reach up to 5000 and leave wide gaps.
    auto row_id = static_cast<int32_t>(1 + random() % (step % 100 == 0 ? 5000 : 80));
    const auto action = random() % 4;
    // Append takes the lowest free id, so the erase below then removes nothing.
    if (action == 0) row_id = LowestFreeId(model);
    // Replacing a row counts as two changes: one here for the old row and one below for the new.
    changes += static_cast<int64_t>(model.erase(row_id));
    if (action == 0) {
      ASSERT_EQ(store->AppendRecord(rec), row_id);
    }
    if (action == 1) store->WriteRecord(row_id, rec);
    if (action == 2) store->DeleteRecord(row_id);
    // Writing an empty record deletes the row, so the model gets no entry for it.
    if (action == 3) store->WriteRecord(row_id, {});
    if (action < 2) changes += model.emplace(row_id, rec.Data).second;
    ASSERT_EQ(store->ChangeCount(), changes);
    if (step % 150 != 0) continue;

    const int32_t id = store->Save();
    // With the old store gone, the rows can come only from the container, by the id that Save
    // gave.
    store = nullptr;
    Reopen();
    store = MakeRef<RkPersistRecStorage>(storage, id);
    ASSERT_EQ(RowsOf(*store), model);
    const auto target = NewContainer();
    const auto copy = MakeRef<RkPersistRecStorage>(target, store->StoreInstanceTo(target));
    ASSERT_EQ(RowsOf(*copy), model);
    EXPECT_EQ(copy->ChangeCount(), changes);
  }
  // Erase must give back the store's own packets along with the rows, or more would remain than a
  // new container has.
  store->Erase();
  EXPECT_EQ(storage->GetPacketCount(), NewContainer()->GetPacketCount());
}

INSTANTIATE_TEST_SUITE_P(, RowStorageTest, AllContainerKinds(), ContainerKindName);

TEST(PlainRowStorageTest, TakesExactlyTheValidIds) {
  const auto store = MakeRef<RkPersistRecStorage>(NewContainer(), 0);
  EXPECT_EQ(Raised([&] { store->DeleteRecord(0); }), "Invalid nRec: 0");
  // The messages show ids in hexadecimal: kMaxRowId is FFFFFF, or 16777215, and the next id is
  // refused.
  EXPECT_EQ(Raised([&] { store->WriteRecord(kMaxRowId + 1, {"x"}); }), "Invalid nRec: 1000000");
  EXPECT_EQ(Raised([&] { store->WriteRecord(-1, {"x"}); }), "Invalid nRec: FFFFFFFF");
  store->WriteRecord(kMaxRowId, {"last"});
  // A row at the highest id does not push appends upwards; the lowest gap is used.
  EXPECT_EQ(store->AppendRecord({"first"}), 1);

  const auto target = NewContainer();
  const auto copy = MakeRef<RkPersistRecStorage>(target, store->StoreInstanceTo(target));
  EXPECT_EQ(RowsOf(*copy), (Rows{{1, "first"}, {kMaxRowId, "last"}}));
}

TEST(PlainRowStorageTest, NotesChangedRowsUnderAStoredChangeKey) {
  const auto storage = NewContainer();
  // This start packet ends after the change count 41 (hex 29) and the change key 5, and the store
  // still opens it.
  const int32_t id = storage->AddPacket(AsBytes(FromHex("2900000000000000 05000000")));
  const auto store = MakeRef<RkPersistRecStorage>(storage, id);
  store->WriteRecord(3, {"three"});
  const std::string start = RkReadPacketString(*storage, store->Save());
  EXPECT_EQ(start.substr(0, 12), FromHex("2A00000000000000 05000000"));
  // Bytes 20 to 23 lead to the bit sets, where row 3 is now marked in set 5.
  const auto sets = MakeRef<RkPersistBitStorage>(storage, LoadLE<int32_t>(AsBytes(start), 20));
  EXPECT_TRUE(sets->GetBit(5, 3));
}

TEST(PlainRowStorageTest, AFailedWriteLosesNoRowAndNoId) {
  for (const int32_t row_id : {1, 2, 3, 9000}) {
    for (const size_t size : {0, 5000, 20000}) {
      // Each pass builds a new store and moves the failure further on, until a write gets through
      // without meeting it.
      for (int64_t n = 0;; ++n) {
        const auto pages = MakeRef<FailingPageStorage>();
        const auto store = MakeRef<RkPersistRecStorage>(NewContainer(pages), 0);
        Rows model{{1, std::string(6000, 'a')}, {3, std::string(9000, 'c')}};
        for (const auto& [id, bytes] : model) store->WriteRecord(id, {bytes});

        const std::string bytes(size, 'n');
        // The failure is set only after the first rows are stored, and healed before the checks,
        // which use the same pages.
        pages->FailAt(n);
        // A write that raised must leave the old rows as they were, so the model changes only
        // otherwise. Size 0 just removes the row.
        if (Raised([&] { store->WriteRecord(row_id, {bytes}); }) != FailingPageStorage::kMessage) {
          model.erase(row_id);
          if (size != 0) model[row_id] = bytes;
        }
        const bool failed = pages->Heal();
        ASSERT_TRUE(RowsOf(*store) == model) << "row " << row_id << ", step " << n;
        // With rows 1 and 3 untouched the next id is 2; after a finished write of bytes to row 2
        // it is 4.
        ASSERT_EQ(store->AppendRecord({"next"}), LowestFreeId(model));
        if (!failed) break;
      }
    }
  }
}

TEST(PlainRowStorageTest, DamageGivesAnErrorAndOverwritesNothing) {
  const auto storage = NewContainer();
  const auto sparse = MakeRef<RkPersistDataFile>(storage, kCreateNew);
  // One byte at offset 2000000000 gives the file a length of 2000000001.
  sparse->Write(2'000'000'000, "x", 1);
  auto store = MakeRef<RkPersistRecStorage>(storage, 0);
  store->WriteRecord(2, {"two"});
  const int32_t id = store->Save();
  // Slot 0 belongs to row 1, which is still listed as free. With the sign bit set, the entry is
  // followed as the id of a data file.
  OpenDirectory(storage, id)->SetLong(0, sparse->Save() | INT32_MIN);

  RkDBBinaryRec rec;
  EXPECT_EQ(Raised([&] { store->ReadRecord(1, rec); }), "Invalid stored length: 2000000001");
  EXPECT_EQ(Raised([&] { store->AppendRecord({"x"}); }), "Row 1 is stored, but listed as free");

  const auto directory = OpenDirectory(storage, id);
  // With this number in its first four bytes the directory claims 3999999 entries, which a newly
  // opened store must refuse.
  StoreLE<int32_t>(PacketWriter(*storage, directory->ID()).bytes(), 0, 16'000'000);
  EXPECT_EQ(Raised([&] { MakeRef<RkPersistRecStorage>(storage, id)->GetExistingRows(); }),
            "A directory lists 3999999 records, more than its container can hold");
}

// Ids 2, 3 and 5 are hollow: the directory has no bytes for them, and they are not listed as free.
TEST(PlainRowStorageTest, AHollowIdIsRefusedToReadersAndMendedByChangesAndCopies) {
  const auto storage = NewContainer();
  const auto store = MakeRef<RkPersistRecStorage>(storage, 0);
  for (const char* bytes : {"one", "two", "three", "four", "five", "six"}) {
    store->AppendRecord({bytes});
  }
  const auto directory = OpenDirectory(storage, store->Save());
  for (const int32_t row_id : {2, 3, 5}) directory->SetLong(row_id - 1, 0);

  RkDBBinaryRec rec;
  EXPECT_EQ(Raised([&] { store->ReadRecord(2, rec); }),
            "Row 2 is neither stored nor listed as free");
  // Hollow ids count as existing because they are not listed as free.
  EXPECT_EQ(Members(*store->GetExistingRows()), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  store->WriteRecord(2, {"new"});
  store->DeleteRecord(3);
  const Rows model{{1, "one"}, {2, "new"}, {4, "four"}, {6, "six"}};
  // Six appends and the write to row 2 make 7: neither replacing nor deleting a hollow row counts
  // as a removal.
  EXPECT_EQ(store->ChangeCount(), 7);
  EXPECT_EQ(Members(*store->GetExistingRows()), (std::vector<int32_t>{1, 2, 4, 5, 6}));
  EXPECT_FALSE(store->ReadRecord(3, rec));
  EXPECT_EQ(Raised([&] { store->ReadRecord(5, rec); }),
            "Row 5 is neither stored nor listed as free");

  const auto target = NewContainer();
  const auto copy = MakeRef<RkPersistRecStorage>(target, store->StoreInstanceTo(target));
  // The copy leaves out hollow row 5 and treats its id as free, so appends fill 3, then 5, then 7.
  EXPECT_EQ(RowsOf(*copy), model);
  EXPECT_FALSE(copy->ReadRecord(5, rec));
  EXPECT_EQ(copy->AppendRecord({"3"}), 3);
  EXPECT_EQ(copy->AppendRecord({"5"}), 5);
  EXPECT_EQ(copy->AppendRecord({"7"}), 7);
}

}  // namespace
}  // namespace rkdb
