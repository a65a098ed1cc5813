/*
 * Drives a record base with its indexes and memos through a sample context and compares what they
 * report with a model in plain containers. Most changes go through the model, which passes them to
 * the database and then notes them itself; the Expect methods compare the two. Indexes may be
 * locked, dropped or invalid while records change, so they have to be made active again before
 * they are compared. Other tests read the stored packets byte by byte, make the storage or a
 * callback fail, or damage stored lists, and then check what the base still holds.
 */
#include "fulltext/engine/bases/record_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fulltext/engine/bases/sample_model.h"
#include "fulltext/engine/container/packet_container.h"
#include "fulltext/engine/objects/object_list.h"
#include "storage/factories.h"
#include "storage/packets/packet_access.h"
#include "support/failing_page_storage.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::HasSubstr;

using WideRow = SampleRowOf<200>;

// A base of rows with up to 200 tags in a sample database, with an integer cache of the region, and
// a usual index and a bit index of the tags. It keeps what it should hold.
class WideBase {
 public:
  // ExpectAsStored looks up the keys below this in the bit index, so a stored tag of 5 or more
  // would go unchecked there.
  static constexpr int32_t kKeyCount = 5;

  // The tags 0, 1, 2, ... , each below `kKeyCount`.
  static RkIntArray Tags(size_t count) {
    RkIntArray tags(count);
    for (size_t i = 0; i < count; ++i) tags[i] = static_cast<int32_t>(i % kKeyCount);
    return tags;
  }

  // Can be called again after a reopen. It then links the stored base and indexes, while `rows_`
  // still holds what was stored before.
  void Open(SampleContext& db) {
    base = db.GetBase("Wide", 8, 1, fields_, WideRow::kSize);
    region_cache = base->GetIndex<TIntCasheV01>(WideRow::kRegion, 1);
    tag_order = base->Creator().UsualIndex(WideRow::kTags, 1, CompareIntegerKeys);
    tag_sets = base->GetIndex<TBitIndexV01>(WideRow::kTags, 1);
  }
  void Close() {
    base = nullptr;
    region_cache = nullptr;
    tag_order = nullptr;
    tag_sets = nullptr;
  }
  ~WideBase() { Close(); }

  // The row is noted after the base has taken it. When StoreRecord throws, `rows_` keeps the old
  // row, and ExpectAsStored then checks that the refused change left no trace.
  void Store(int32_t rec, const WideRow& row) {
    std::vector<std::byte> record = row.ToRecord();
    base->StoreRecord(rec, record);
    rows_[rec] = row;
  }

  // Works out the expected contents of the base and its three indexes from `rows_` alone. It needs
  // the indexes to be active and reads the numbers up to `kMaxRec` one by one, including those
  // without a record.
  void ExpectAsStored() const {
    for (const auto& index : base->AllIndexes()) {
      EXPECT_EQ(index->LockState(), lsActive) << index->ClassName();
    }
    RkIntArray numbers;
    size_t entries = 0;
    // The set sorts by first tag, then by record number, and a row without tags comes first
    // through INT32_MIN. With {3, 1} in record 1, no tags in record 2 and 0, 1, 2, ... in record
    // 4, the order is 2, 4, 1.
    std::set<std::pair<int32_t, int32_t>> by_first_value;
    for (const auto& [rec, row] : rows_) {
      numbers.push_back(rec);
      entries += row.tags.size();
      by_first_value.emplace(row.tags.empty() ? INT32_MIN : row.tags[0], rec);
    }
    EXPECT_EQ(Members(*base->GetRecords()), numbers);
    EXPECT_EQ(tag_order->EntryCount(), entries);
    RkIntArray order;
    for (const auto& entry : by_first_value) order.push_back(entry.second);
    EXPECT_EQ(Words(*tag_order->OrderRecords(base->GetRecords(), 0, {})), order);

    for (int32_t rec = 1; rec <= kMaxRec; ++rec) {
      const auto found = rows_.find(rec);
      const WideRow row = found == rows_.end() ? WideRow{} : found->second;
      std::vector<std::byte> record(WideRow::kSize);
      EXPECT_EQ(base->ReadRecord(rec, record, {}), found != rows_.end()) << rec;
      EXPECT_EQ(WideRow::FromRecord(record), row) << rec;
      EXPECT_EQ(region_cache->Values().ReadInt(rec), row.region) << rec;
      for (int32_t key = 0; key < kKeyCount; ++key) {
        EXPECT_EQ(tag_sets->GetBit(key, rec), std::ranges::count(row.tags, key) != 0)
            << rec << " " << key;
      }
    }
  }

  Ref<TAbstractBaseV01> base;
  Ref<TIntCasheV01> region_cache;
  Ref<TUsualIndV01> tag_order;
  Ref<TBitIndexV01> tag_sets;

 private:
  // Includes record 6, which a test tries in vain to store, so that traces of it would be found.
  static constexpr int32_t kMaxRec = 8;

  std::vector<TObjFieldDescr> fields_ = WideRow::Fields();
  std::map<int32_t, WideRow> rows_;
};

class RecordBaseTest : public testing::Test {
 protected:
  // The context is closed before the log is counted, so errors logged while closing count too. A
  // test that provokes errors has to set `expected_errors`.
  void TearDown() override {
    db = nullptr;
    EXPECT_EQ(log.Lines(llError).size(), expected_errors)
        << testing::PrintToString(log.Lines(llError));
  }

  // The old context is released first. With the second assignment alone, the new one would be
  // opened while the old one still held the file. Callers rely on the release to write their
  // changes, as they often reopen without SaveContext.
  void Reopen(int32_t mode = kContainerWrite) {
    db = nullptr;
    db = OpenContextFile<SampleContext>(path, mode);
  }

  void Change(int count) {
    while (count-- > 0) model.ChangeAtRandom(*db);
  }

  // Fails if an index is locked, dropped or invalid, so call SetState(lsActive) first if the state
  // was changed.
  void ExpectAgreement() {
    model.ExpectRecords(*db);
    model.ExpectIndexes(*db);
  }

  void SetState(TIndexLockState state) { db->base->SetIndexesLockState(state, {}); }

  // Goes on with a copy in a new file, under another container number.
  void MoveToCopy() {
    // The name has to change because the source is still open while StoreTo fills the copy. The
    // root must be set before the copy is opened, as it leads to the stored context.
    path += "+";
    auto target = OpenContainerFile(9, MakeRef<TContainerTable>(), path, kContainerCreate);
    target->SetRoot(0, db->StoreTo(*target));
    db = OpenContextIn<SampleContext>(target);
  }

  std::string Packet(int32_t id) { return RkReadPacketString(*db->Storage(), id); }
  // Saves the object and reads one 32-bit word of its packet, counted from 0: field 2 lies at byte
  // 8. Because of the save, the result includes pending changes.
  int32_t PacketField(TQelObject& object, size_t field) {
    return LoadLE<int32_t>(AsBytes(Packet(object.Save())), 4 * field);
  }
  Ref<VirtualFile> FileAt(TQelObject& object, size_t field) {
    return db->Container()->NewVirtualFile(PacketField(object, field));
  }

  // The order of the members matters. `db` is opened from `path`, which needs `dir`, and on
  // destruction the context goes before the directory that holds its file, and the log goes last.
  const LogCapture log;
  size_t expected_errors = 0;
  const TempDir dir;
  std::string path = dir.File("sample");
  Ref<SampleContext> db = OpenContextFile<SampleContext>(path, kContainerCreate);
  SampleModel model;
};

TEST_F(RecordBaseTest, AgreesWithAModelThroughLocksRebuildsAndReopens) {
  for (int round = 0; round < 24 && !HasFailure(); ++round) {
    SCOPED_TRACE(round);
    // The divisors 5, 2 and 3 have no common factor, so a state meets different reopenings. Rounds
    // 1 and 6 both lock the indexes, but only round 6 reopens the file between its two batches of
    // changes.
    constexpr TIndexLockState kStates[] = {lsActive, lsLocked, lsLocked, lsDropped, lsInvalid};
    SetState(kStates[round % 5]);
    Change(25);
    if (round % 2 == 0) Reopen();
    Change(25);
    SetState(lsActive);
    if (round % 3 == 0) Reopen(kContainerRead);
    ExpectAgreement();
    // Rounds divisible by 3 end with a read-only context, which has to be replaced before the next
    // changes. Of the others, one kind reopens as well and one goes on with the same context.
    if (round % 3 != 1) Reopen();
  }
}

TEST_F(RecordBaseTest, ReadOnlyOpeningChangesNothing) {
  Change(100);
  Reopen(kContainerRead);
  const std::string before = ReadWholeFile(path);
  ExpectAgreement();
  EXPECT_EQ(Raised([&] { db->base->DeleteRecord(1); }), "Object is ReadOnly");
  EXPECT_EQ(Raised([&] { db->notes->SetMemo(1, nullptr); }), "ReadOnly: TMemoHndlV01");
  // Asking for an index gives null here, where a writable container would have to add it to the
  // base.
  EXPECT_EQ(db->base->GetIndex<TBitIndexV01>(SampleRow::kRegion, 1), nullptr);
  db = nullptr;
  // Compared as a bool, so that a failure does not print two whole files.
  EXPECT_TRUE(ReadWholeFile(path) == before);
}

TEST_F(RecordBaseTest, CopiesAgreeWithTheModel) {
  for (const TIndexLockState state : {lsActive, lsLocked, lsInvalid}) {
    SetState(state);
    Change(60);
    MoveToCopy();
    Change(10);
    SetState(lsActive);
    ExpectAgreement();
  }
  // Storing record 70 and deleting it leaves free numbers up to 70, well above the records that
  // remain.
  model.Store(*db, 70, {});
  model.Delete(*db, 70);
  ExpectAgreement();
  MoveToCopy();  // with rank files, and free numbers beyond the last record
  ExpectAgreement();
  // Appending takes the lowest free number, which the model checks at each step, so 70 appends use
  // up the free numbers that the copy took over.
  for (int i = 0; i < 70; ++i) model.Append(*db);
  EXPECT_THAT(log.Lines(llInfo),
              testing::IsSupersetOf({"Sample: convert records", "Sample: convert memo and indexes",
                                     "Sample - done"}));
}

// On a container that counts its packets and refuses to delete one twice.
TEST_F(RecordBaseTest, ErasingLeavesNoPacketAndAUsableBase) {
  const auto storage = RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, "");
  const auto container = MakeRef<TAbstractPacketContainer>(1, MakeRef<TContainerTable>(), storage);
  db = OpenContextIn<SampleContext>(container);
  // Erasing the empty context first shows what remains by design: two packets of settings. Later
  // erasures must come back to exactly this count.
  db->Erase();
  const int32_t settings_packets = storage->GetPacketCount();
  EXPECT_EQ(settings_packets, 2);
  for (const TIndexLockState state : {lsActive, lsLocked}) {
    // The same context is filled again after its erasure, so the model has to start empty too.
    // This also restarts its random numbers.
    model = {};
    SetState(lsActive);
    Change(150);
    ExpectAgreement();
    db = nullptr;
    db = OpenContextIn<SampleContext>(container);
    SetState(state);
    Change(50);
    db->SaveContext();
    db->Erase();
    // The second call must find nothing left to delete, or the container would refuse it.
    db->Erase();
    EXPECT_EQ(storage->GetPacketCount(), settings_packets);
    EXPECT_EQ(storage->GetRoot(0), 0);
  }
}

TEST_F(RecordBaseTest, StoresTheDocumentedBytes) {
  model.Store(*db, 3, {.region = 9, .tags = {5, 4, 5}, .title = "ab", .weight = -1});
  model.Store(*db, 1, {.tags = {5}});
  ExpectAgreement();
  EXPECT_EQ(Packet(db->base->Save()).size(), 20u);
  const RkIntArray directory = Words(*FileAt(*db->base, 0)->Data());
  // The directory has one word per record number, holding the packet of the record. Numbers 0 and
  // 2 have no record and hold 0.
  ASSERT_THAT(directory, ElementsAre(0, _, 0, _));
  // In order: the region 9, the tag count 3, three little-endian tags, the title as a length byte
  // and its characters, and the weight -1.
  EXPECT_EQ(Packet(directory[3]), FromHex("09 03 05000000 04000000 05000000 026162 FFFFFFFF"));
  const auto set_at = [&](size_t field) {
    return Members(*db->Container()->NewBitID(PacketField(*db->base, field))->Bits());
  };
  // Field 1 names the set of free numbers and field 3 that of used ones. Storing record 3 first
  // left 1 and 2 free, and record 1 then took its number out.
  EXPECT_THAT(set_at(1), ElementsAre(2));
  EXPECT_THAT(set_at(3), ElementsAre(1, 3));

  std::string children;
  for (const TQelObjectRef& child : ReadObjectList(*FileAt(*db->base, 2))) {
    children += Format("%d:%d ", child.ObjectId, child.qelClassID);
  }
  EXPECT_EQ(children, "131:26 130:26 129:24 128:22 1:24 2:15 2:25 2:21 3:23 200:15 ");
  // An entry is a record number in three bytes and a byte with the position of the tag, counted
  // from 1. The first is tag 4, second in record 3. The high bit is set where the key equals that
  // of the entry before: 83 is the third tag of record 3, again a 5, and 81 the 5 of record 1.
  EXPECT_EQ(FileAt(*db->tag_order, 0)->ReadAll(), FromHex("03000002 03000001 03000083 01000081"));
  // These are the ranks by record number, left by the ordering in ExpectAgreement. Both records
  // have 5 as their first tag and share rank 2; numbers without a record have 0.
  EXPECT_THAT(Words(*FileAt(*db->tag_order, 2)->Data()), ElementsAre(0, 2, 0, 2));
  EXPECT_EQ(Packet(db->tag_order->Save()).size(), 12u);

  EXPECT_THAT(Words(*FileAt(*db->region_cache, 0)->Data()), ElementsAre(0, 0, 0, 9));
  // An invalid cache gives up its values: the first word of its packet, which named their file,
  // becomes 0.
  db->region_cache->SetLockState(lsInvalid);
  EXPECT_EQ(Packet(db->region_cache->Save()), FromHex("00000000 02000080"));

  Ref<IRkDataFile> memo = db->notes->NewMemoFile();
  memo->SetLong(0, 1);
  db->notes->SetMemo(3, memo);
  // The test gives up its reference in the same statement that saves the memo. The returned id
  // must be the one that the handler's file holds for record 3.
  const int32_t memo_id = std::exchange(memo, nullptr)->Save();
  EXPECT_THAT(Words(*FileAt(*db->notes, 0)->Data()), ElementsAre(0, 0, 0, memo_id));
  EXPECT_EQ(Packet(db->notes->Save()).substr(4), FromHex("03000080"));

  // An update that changes no entry still discards the ranks.
  Reopen();
  model.Store(*db, 1, {.tags = {5}});
  EXPECT_EQ(PacketField(*db->tag_order, 2), 0);
}

TEST_F(RecordBaseTest, RefusedRecordsChangeNothing) {
  Change(60);
  std::vector<std::byte> record = SampleRow{.tags = {1}}.ToRecord();
  // Record numbers have 24 bits. 0x01000000 has none of them set, so it counts as number 0, which
  // is no record.
  EXPECT_EQ(Raised([&] { db->base->StoreRecord(0x01000000, record); }),
            "RecStore: invalid parametres, nRec = 0");
  // The first byte of the title is its length. A length as large as the whole slot is refused, and
  // the record with it.
  record[SampleRow::kTitleOffset] = std::byte{SampleRow::kTitleSlot};
  EXPECT_THROW(db->base->AppendRecord(record), Exception);
  // Tries used and free numbers alike, since a refused record must neither replace an old one nor
  // take up a number.
  for (int32_t rec = 1; rec < 60; ++rec)
    EXPECT_THROW(db->base->StoreRecord(rec, record), Exception);
  // Deleting a number far beyond the last record must not stretch the directory up to it, which
  // the count below checks.
  model.Delete(*db, 500);
  for (int i = 0; i < 30; ++i) model.Append(*db);
  ExpectAgreement();
  EXPECT_LT(FileAt(*db->base, 0)->IntCount(), 500);

  // A directory may come with numbers that are neither used nor free. They are no records.
  db->SaveContext();
  {
    const Ref<VirtualFile> directory = FileAt(*db->base, 0);
    directory->WriteInt(500, 0);
    directory->Save();
  }
  Reopen();
  ExpectAgreement();
}

// Whichever step of the storage fails, a record that was to be stored keeps its old packet, and the
// base reads and lists what it holds, after a rebuild and after reopening. A deletion can be
// retried.
TEST_F(RecordBaseTest, AChangeThatTheStorageCutsShortLeavesTheRecordAsItWas) {
  using Change = void (*)(SampleModel&, SampleContext&);
  // The changes go through the model, which notes a change after the base has returned. If the
  // storage fails and the call throws, the model still has the old record, and that is what the
  // base is compared with.
  const Change kChanges[] = {
      [](SampleModel& m, SampleContext& c) { m.Store(c, 5, {.title = "reed rod red blue "}); },
      [](SampleModel& m, SampleContext& c) { m.Store(c, 5, {.tags = {3}, .title = "rod "}); },
      [](SampleModel& m, SampleContext& c) { m.Append(c); },
      [](SampleModel& m, SampleContext& c) { m.Delete(c, 5); },
  };
  for (const Change change : kChanges) {
    // Each pass lets the storage fail one step later. The loop ends with the first pass in which
    // the change finished before step `n` was reached, so that Heal reports no failure.
    for (int64_t n = 0, failed = true; failed && !HasFailure(); ++n) {
      SCOPED_TRACE(n);
      const auto pages = MakeRef<FailingPageStorage>();
      const auto open = [&] {
        db = nullptr;
        db = OpenContextIn<SampleContext>(MakeRef<TAbstractPacketContainer>(
            1, MakeRef<TContainerTable>(), MakeRef<TPacketContainerV01>(pages)));
      };
      open();
      // A new model repeats the same random rows, so the passes start from the same contents and
      // differ in the failing step alone.
      model = {};
      for (int i = 0; i < 12; ++i) model.Append(*db);
      model.Store(*db, 5, {.tags = {1}, .title = "red "});
      db->SaveContext();
      pages->FailAt(n);
      const bool raised = Raised([&] { change(model, *db); }) == FailingPageStorage::kMessage;
      failed = pages->Heal();
      // A deletion that was cut short may be partly done, so it is finished here, in the base and
      // in the model. The other changes get no second try: the old record must still be there.
      if (raised && change == kChanges[3]) change(model, *db);
      // Indexes that a failed change left invalid are rebuilt from the records here, so the
      // comparison also shows that the records can be read.
      SetState(lsActive);
      ExpectAgreement();
      open();
      ExpectAgreement();
    }
  }
  // The number of logged errors depends on where the storage failed, so TearDown is told to accept
  // what was logged.
  expected_errors = log.Lines(llError).size();
}

// The indexes that took the change before the failure are rebuilt; the locked ones need not be.
TEST_F(RecordBaseTest, ARecordThatCannotBeDeletedKeepsItsNumberAndItsIndexEntries) {
  model.Store(*db, 1, {.region = 3, .tags = {1, 2}, .title = "red ", .weight = 1});
  SetState(lsLocked);
  // The last index to be fed fails on the old record.
  const TCountValEvent count_val = db->parity_sets->CountVal;
  db->parity_sets->CountVal = [](auto&&...) -> bool { throw Exception("unreadable"); };
  EXPECT_EQ(Raised([&] { db->base->DeleteRecord(1); }), "unreadable");
  // The event must be back before SetState(lsActive), which reads the records again through it.
  db->parity_sets->CountVal = count_val;
  const auto expect_states = [](TIndexLockState state, auto... indexes) {
    for (const TAbstractBaseIndex* index : {static_cast<TAbstractBaseIndex*>(indexes.Get())...}) {
      EXPECT_EQ(index->LockState(), state) << int{index->ObjectId()};
    }
  };
  expect_states(lsLocked, db->tag_sets, db->title_words, db->parity_sets);
  expect_states(lsInvalid, db->tag_order, db->region_cache, db->weight_order, db->length_order,
                db->length_cache);
  // The model still has record 1 and so expects number 2. If the failed deletion had released the
  // number, the base would return 1.
  model.Append(*db);
  SetState(lsActive);
  ExpectAgreement();
}

// Before any index takes a change, each is asked whether it refuses it. One that does leaves the
// record, its number and every index as they were, also in the file.
TEST_F(RecordBaseTest, AChangeThatAUsualIndexRefusesReachesNoIndex) {
  auto wide = std::make_unique<WideBase>();
  wide->Open(*db);
  wide->Store(1, {.region = 5, .tags = {3, 1}, .title = "a"});
  wide->Store(2, {.region = 7});
  // 127 tags are the most that a usual index takes from one record, as it numbers them in seven
  // bits. One more is refused.
  wide->Store(4, {.region = 9, .tags = WideBase::Tags(127), .title = "b"});
  const std::vector<std::byte> too_many =
      WideRow{.region = 8, .tags = WideBase::Tags(128)}.ToRecord();
  const std::string refusal = "nRep for field, indexing with TUsualIndV01 must be lower than 128";
  // Covers records with a few tags, with none and with the full 127, and a number without a
  // record.
  for (const int32_t rec : {1, 2, 4, 6}) {
    std::vector<std::byte> record = too_many;
    EXPECT_EQ(Raised([&] { wide->base->StoreRecord(rec, record); }), refusal) << rec;
  }
  std::vector<std::byte> record = too_many;
  EXPECT_EQ(Raised([&] { wide->base->AppendRecord(record); }), refusal);
  wide->ExpectAsStored();

  wide->Close();
  Reopen();
  wide->Open(*db);
  wide->ExpectAsStored();
  // Number 3 was the lowest free one when AppendRecord was refused. It must still be usable after
  // reopening.
  wide->Store(3, {.region = 1, .tags = {4}});
  wide->ExpectAsStored();
}

// An index on a field whose type it cannot take refuses every record that has a value there.
TEST_F(RecordBaseTest, AnIndexOfTheWrongTypeRefusesTheChangeBeforeAnyIndexTakesIt) {
  WideBase wide;
  wide.Open(*db);
  wide.Store(1, {.region = 5, .tags = {3, 1}, .title = "a"});
  wide.Store(2, {.region = 7, .tags = {2}, .title = "b"});
  using Link = Ref<TAbstractBaseIndex> (*)(TAbstractBaseV01&);
  const std::pair<Link, std::string> kIndexes[] = {
      {[](TAbstractBaseV01& base) -> Ref<TAbstractBaseIndex> {
         return base.GetIndex<TIntCasheV01>(WideRow::kTitle, 1);
       },
       "Incorrect field type for TIntCasheV01 : 6"},
      {[](TAbstractBaseV01& base) -> Ref<TAbstractBaseIndex> {
         return base.GetIndex<TBitIndexV01>(WideRow::kTitle, 1);
       },
       "Incorrect field type for TBitIndexV01 : 6"},
      {[](TAbstractBaseV01& base) -> Ref<TAbstractBaseIndex> {
         return base.GetIndex<TQelIndexV01>(WideRow::kTags, 1);
       },
       "Incorrect field type for TQelIndexV01 : 3"},
  };
  for (const auto& [link, message] : kIndexes) {
    Ref<TAbstractBaseIndex> index = link(*wide.base);
    // Store throws before it notes the row, so ExpectAsStored below still expects title "b" and
    // tag 2 in record 2.
    EXPECT_EQ(Raised([&] { wide.Store(2, {.region = 6, .tags = {4}, .title = "c"}); }), message);
    std::vector<std::byte> record = WideRow{.region = 1, .tags = {0}, .title = "d"}.ToRecord();
    EXPECT_EQ(Raised([&] { wide.base->AppendRecord(record); }), message);
    // Left in the base, this index would go on refusing records, and the next case would get its
    // message instead of its own.
    wide.base->UnlinkIndex(*index);
    QelDiscard(std::move(index));
    wide.ExpectAsStored();
  }
}

// A counted index without its event, or a usual index without its compare, refuses every change
// that reaches it, and no other index takes the change, whether they are active or locked.
TEST_F(RecordBaseTest, AnIndexThatLacksItsCallbackRefusesTheChangeBeforeAnyIndexTakesIt) {
  using TakeAway = std::function<std::function<void()>(SampleContext&)>;
  // Takes the callback out and returns a function that puts it back. That function holds a
  // reference into the context, so it has to be called before the context is reopened.
  const auto without = [](auto& callback) -> std::function<void()> {
    return [&callback, kept = std::exchange(callback, nullptr)] { callback = kept; };
  };
  const std::pair<TakeAway, std::string> kCases[] = {
      {[&](SampleContext& c) { return without(c.length_cache->CountVal); },
       "CountVal not assigned for index TIntCasheV01"},
      {[&](SampleContext& c) { return without(c.parity_sets->CountVal); },
       "CountVal not assigned for index TBitIndCtV01"},
      {[&](SampleContext& c) { return without(c.weight_order->CountVal); },
       "CountVal not assigned for index TUsualCntV01"},
      {[&](SampleContext& c) { return without(c.weight_order->Compare); },
       "Compare not assigned for index TUsualCntV01"},
      {[&](SampleContext& c) { return without(c.tag_order->Compare); },
       "Compare not assigned for index TUsualIndV01"},
  };
  constexpr int32_t kRec = 45;  // beyond those that the model changes
  for (const auto& [take_away, message] : kCases) {
    for (const TIndexLockState state : {lsActive, lsLocked}) {
      SCOPED_TRACE(message);
      Change(20);
      // Gives the record a value in the fields that the cases index, so that the store and the
      // deletion both concern the index without its callback.
      model.Store(*db, kRec, {.region = 2, .tags = {1, 4}, .title = "rod red ", .weight = 5});
      SetState(state);
      const std::function<void()> give_back = take_away(*db);
      std::vector<std::byte> record =
          SampleRow{.region = 3, .tags = {2}, .title = "reed ", .weight = 1}.ToRecord();
      EXPECT_EQ(Raised([&] { db->base->StoreRecord(kRec, record); }), message);
      EXPECT_EQ(Raised([&] { db->base->DeleteRecord(kRec); }), message);
      // Making the indexes active may rebuild them, which needs the callback again.
      give_back();
      SetState(lsActive);
      ExpectAgreement();
      Reopen();
      ExpectAgreement();
    }
  }
}

TEST_F(RecordBaseTest, KeepsToTheLimitsOfRecordsAndNumbers) {
  TObjFieldDescr fields[] = {{.Type = kZeroEndedField, .Name = "Text", .ElemSize = 9000}, {}};
  Ref<TAbstractBaseV01> texts = db->GetBase("Texts", 8, 1, fields, 0);
  // The buffer fills the field of 9000 bytes, but a text of 8191 characters is too long for a
  // record. The zero written at 8190 below shortens it by one, and it fits.
  std::string record = std::string(8191, 'x') + std::string(809, '\0');
  EXPECT_THAT(Raised([&] { texts->AppendRecord(AsWritableBytes(record)); }), HasSubstr("too long"));
  record[8190] = '\0';
  // -1 is cut to 24 bits and becomes 0xFFFFFF, the highest record number.
  texts->StoreRecord(-1, AsWritableBytes(record));
  EXPECT_THAT(Members(*texts->GetRecords()), ElementsAre(0xFFFFFF));

  // Forget the free numbers, as if all had been used.
  const int32_t id = std::exchange(texts, nullptr)->Save();
  // The word at byte 4 names the set of free numbers. Without that set, appending has to go beyond
  // the highest number, and there is none left.
  StoreLE<int32_t>(PacketWriter(*db->Storage(), id).bytes(), 4, 0);
  Reopen();
  texts = db->GetBase("Texts", 8, 1, fields, 0);
  EXPECT_EQ(Raised([&] { texts->AppendRecord(AsWritableBytes(record)); }),
            "Texts: no free record number");
  EXPECT_EQ(FileAt(*texts, 0)->IntCount(), 0x1000000);
}

// The record is the count 02, the pairs (5, 6) and (7, 8), and the last field 00. The index with
// id 2 takes the second byte of each pair, so keys 6 and 8 are set and 5 and 7 are not.
TEST_F(RecordBaseTest, IndexesSubFieldsUnlessTheyShareAnId) {
  std::string record = FromHex("02 0506 0708 00");
  const auto base_with = [&](uint8_t object_id, TObjFieldDescr last) {
    TObjFieldDescr fields[] = {{.Type = kNestedField, .SubFieldCount = 2, .ArrayCount = 2},
                               {.Type = kByteField, .IndexID = 1},
                               {.Type = kByteField, .IndexID = 2},
                               last,
                               {}};
    return db->GetBase("", object_id, 1, fields, Count32(record));
  };
  const Ref<TAbstractBaseV01> pairs = base_with(8, {.Type = kByteField});
  const Ref<TBitIndexV01> seconds = pairs->GetIndex<TBitIndexV01>(2, 1);
  pairs->StoreRecord(1, AsWritableBytes(record));
  for (int32_t key = 5; key <= 8; ++key) EXPECT_EQ(seconds->GetBit(key, 1), key % 2 == 0);

  // Gives the field after the pairs the index id of their second byte. Fields of the same type and
  // of different types are refused with different messages.
  const auto refusal = [&](TObjFieldDescr last) {
    return Raised([&] { base_with(9, last)->StoreRecord(1, AsWritableBytes(record)); });
  };
  EXPECT_EQ(refusal({.Type = kByteField, .IndexID = 2}), "НЕ МОЖЕТ ТАКОГО БЫТЬ");
  EXPECT_EQ(refusal({.Type = kShortStringField, .IndexID = 2, .ElemSize = 1}),
            "Field type changed: old - 1, new - 6");
}

TEST_F(RecordBaseTest, ARebuildThatIsCutShortLeavesTheIndexesInvalid) {
  for (int i = 0; i < 15; ++i) model.Append(*db);
  const auto expect_invalid = [&] {
    for (const auto& index : db->base->AllIndexes()) {
      EXPECT_EQ(index->LockState(), lsInvalid);
      EXPECT_FALSE(index->BulkLoading());
    }
  };
  SetState(lsInvalid);
  RkIntArray percents;
  // The callback returns true to stop the rebuild. Of 15 records, 7 make 47 percent and 14 make
  // 93. It lets both pass and stops at the 0 that follows.
  db->base->Reindex([&](uint8_t percent) { return percents.push_back(percent), percent == 0; });
  EXPECT_THAT(percents, ElementsAre(47, 93, 0));
  expect_invalid();

  const TCountValEvent count_val = db->parity_sets->CountVal;
  // Passes the calls on until record 10, so the rebuild breaks off after the indexes have taken in
  // part of the records.
  db->parity_sets->CountVal = [&](auto sender, auto which, int32_t rec, auto... rest) {
    if (rec == 10) throw Exception("unreadable");
    return count_val(sender, which, rec, rest...);
  };
  EXPECT_EQ(Raised([&] { db->base->Reindex({}); }), "unreadable");
  expect_invalid();

  // Reopening also gets rid of the throwing event, so that the next rebuild can run to its end.
  Reopen();
  db->base->Reindex([](uint8_t /*percent*/) { return false; });
  ExpectAgreement();
}

TEST_F(RecordBaseTest, SkipsAndLogsChildrenThatCannotBeLoaded) {
  Change(60);
  db->SaveContext();
  {
    const Ref<VirtualFile> list = FileAt(*db->base, 2);
    const auto put = [&](int32_t index, TQelObjectRef reference) {
      // The list is a count of four bytes followed by references of eight, so reference 10 starts
      // at byte 84.
      uint64_t stored = reference.Pack();
      list->Write(4 + 8 * index, BytesOf(stored));
    };
    // The first two references replace the indexes 131 and 130 by an unknown class and by the base
    // itself. The one at position 10, after the ten regular children, names the tag sets a second
    // time, hence the count of 11.
    put(0, {0x1234, 99, 131, 1});
    put(1, {db->base->ID(), TAbstractBaseV01::kQelClassID, 130, 1});
    put(10, MakeObjectRef(*db->tag_sets));
    list->WriteInt(0, 11);
    list->Save();
  }
  Reopen();
  expected_errors = 3;
  EXPECT_THAT(log.Lines(llError),
              ElementsAre(HasSubstr("Index with id=0001836300001234 load error: "),
                          HasSubstr("A record base cannot be part of another"),
                          HasSubstr(Format("The list names packet %d twice", db->tag_sets->ID()))));
  // The list no longer led to the stored forms of these two indexes. Marked as invalid, they are
  // rebuilt from the records by SetState.
  db->length_order->SetLockState(lsInvalid);
  db->weight_order->SetLockState(lsInvalid);
  SetState(lsActive);
  ExpectAgreement();
}

TEST_F(RecordBaseTest, ADamagedDirectoryIsNotListedOrCopiedWithoutEnd) {
  Change(20);
  db->SaveContext();
  const Ref<IRkPacketStorage> storage = db->Storage();
  // Thousands of records in one large packet, and every number in use.
  const std::vector<int32_t> words(2048, storage->AddPacket(AsBytes(std::string(8000, 'x'))));
  const Ref<VirtualFile> directory = db->Container()->NewVirtualFile(0);
  for (const int32_t block : {0, 1, 2000}) {
    directory->Write(block * kPageSize, std::as_bytes(std::span(words)));
  }
  const Ref<BitID> used = db->Container()->NewBitID(0);
  used->Bits()->SetRange(1, 5'000'000, true);
  const int32_t directory_id = directory->Save();
  const int32_t used_id = used->Save();
  // The words at bytes 0 and 12 of the base's packet are its fields 0 and 3, the directory and the
  // set of used numbers.
  StoreLE<int32_t>(PacketWriter(*storage, db->base->ID()).bytes(), 0, directory_id);
  StoreLE<int32_t>(PacketWriter(*storage, db->base->ID()).bytes(), 12, used_id);
  const Ref<TAbstractPacketContainer> container = db->Container();
  db = OpenContextIn<SampleContext>(container);

  EXPECT_THAT(Raised([&] { db->base->GetRecords(); }), HasSubstr("more than its container"));
  EXPECT_THAT(Raised([&] { MoveToCopy(); }), HasSubstr("The copy outgrows its source"));
}

TEST_F(RecordBaseTest, UsualIndexFindsKeysAndOrdersThroughAMap) {
  // Tags 0, 10, 10 and 20 take the positions 0 to 3 in the index. The last entry before 10 is at 0
  // and the first after it at 3. Below the first key the search gives -1, and above the last one
  // the entry count, 4.
  for (int32_t rec = 1; rec <= 4; ++rec) model.Store(*db, rec, {.tags = {rec / 2 * 10}});
  TUsualIndV01::KeyBuffer buffer;
  const auto around = [&](int32_t key) {
    return RkIntArray{db->tag_order->Find(BytesOf(key), buffer, TUsualIndV01::kLastBefore),
                      db->tag_order->Find(BytesOf(key), buffer, TUsualIndV01::kFirstAfter)};
  };
  EXPECT_THAT(around(-5), ElementsAre(-1, 0));
  EXPECT_THAT(around(10), ElementsAre(0, 3));
  EXPECT_THAT(around(25), ElementsAre(3, 4));

  // A record is placed by the key of the record that the map names. Record 4 goes by record 1 with
  // tag 0, 3 by 2 with 10, and 1 by 4 with 20. Record 2 maps to -1 and comes last.
  const auto map = [](int32_t rec) { return rec == 2 ? -1 : 5 - rec; };
  EXPECT_THAT(Words(*db->tag_order->OrderRecords(db->base->GetRecords(), 0, map)),
              ElementsAre(4, 3, 1, 2));

  int32_t absent = 7;
  const std::vector<ByteView> values(128, BytesOf(absent));
  EXPECT_EQ(Raised([&] { db->tag_order->UpdateValues(9, kIntegerField, {}, values); }),
            "nRep for field, indexing with TUsualIndV01 must be lower than 128");
  // The third argument holds the old values. Record 9 has no entry with key 7, so there is nothing
  // to take out, and the index reports itself as corrupted.
  EXPECT_EQ(Raised([&] {
              db->tag_order->UpdateValues(9, kIntegerField, {&values[0], 1}, {});
            }),
            "TUsualIndV01 corrupted...");
}

// The references keep the index and the memo handler alive after their context has gone. Calls
// that need the context must then throw.
TEST_F(RecordBaseTest, PartsThatOutliveTheirContextRefuseChanges) {
  model.Store(*db, 1, {.tags = {1}});
  const Ref<TUsualIndV01> index = db->tag_order;
  const Ref<TAbstractMemo> notes = db->notes;
  db = nullptr;
  TUsualIndV01::KeyBuffer buffer;
  EXPECT_THROW(index->GetKey(0, buffer), Exception);
  EXPECT_THROW(notes->SetMemo(1, nullptr), Exception);
}

}  // namespace
}  // namespace rkdb
