// One index, linked to a base whose records are lists of values in memory.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fulltext/engine/engine_fixture.h"
#include "fulltext/engine/objects/abstract_base.h"

namespace rkdb {

// Each value is in its memory form. A countable index is handed them back to back.
using FieldValues = std::vector<std::string>;

// Keeps the records that tests compare against, and passes each change on to every index linked to
// it, with the values from before and after the change.
class MemoryBase final : public TAbstractBase {
 public:
  using TAbstractBase::TAbstractBase;

  void Put(int32_t rec, const FieldValues& values) {
    // The old values have to be saved here, as the indexes are told of them after the record is
    // replaced. A new record counts as one without values, and putting an empty list keeps its
    // entry in the map.
    const FieldValues old_values = std::exchange(records[rec], values);
    for (const auto& index : AllIndexes()) Feed(*index, rec, old_values, values);
  }

  // The records are fed as if new, with no old values; a number that is not in `records` throws.
  void ReindexRecords(TAbstractBaseIndex& index, const Ref<IRkBitArray>& recs) override {
    for (const int32_t rec : Members(*recs)) Feed(index, rec, {}, records.at(rec));
  }

  void Reindex(const TPercentCallBack& progress) override {
    for (const auto& index : AllIndexes()) {
      // Only indexes marked invalid are rebuilt, each between its own StartBulk and FinishBulk.
      if (index->LockState() != lsInvalid) continue;
      index->StartBulk();
      for (const auto& record : records) Feed(*index, record.first, {}, record.second);
      index->FinishBulk(progress);
    }
  }

  std::map<int32_t, FieldValues> records;
  uint8_t field_type = kIntegerField;

 private:
  void Feed(TAbstractBaseIndex& index, int32_t rec, const FieldValues& old_values,
            const FieldValues& new_values) {
    // The object ID decides the route: ordinary indexes get a list of separate values, countable
    // ones the whole record before and after the change.
    if (index.ObjectId() < kFirstCountableId) {
      index.ChangeValues(rec, field_type, Views(old_values), Views(new_values));
    } else {
      index.ChangeRecord(rec, AsBytes(Joined(old_values)), AsBytes(Joined(new_values)));
    }
  }

  // The views point into `values`, which must outlive them and stay unchanged while they are in
  // use.
  static std::vector<ByteView> Views(const FieldValues& values) {
    std::vector<ByteView> views;
    for (const std::string& value : values) views.push_back(AsBytes(value));
    return views;
  }

  static std::string Joined(const FieldValues& values) {
    std::string record;
    for (const std::string& value : values) record += value;
    return record;
  }

  // No index calls these.
  std::string_view ClassName() const override { return "MemoryBase"; }
  bool ReadRecord(int32_t, ByteSpan, const TObjFieldCallback&) override { return false; }
  void StoreRecord(int32_t, ByteSpan) override {}
  int32_t AppendRecord(ByteSpan) override { return 0; }
  void DeleteRecord(int32_t) override {}
  void DeleteRecords(const Ref<IRkBitArray>&) override {}
  Ref<IRkBitArray> GetRecords() override { return nullptr; }
  ByteView GetFieldInt(uint8_t, uint8_t, int32_t, ByteSpan) override { return {}; }
  bool VisitRecord(uint8_t, int32_t, ByteSpan, const TCountValEvent&) override { return false; }
  std::string GetFieldString(int32_t, int32_t) override { return {}; }
  void DoLoad(int32_t) override {}
  void DoSave(int32_t&) override {}
  void DoDelete(int32_t) override {}
  void DoRelease() override {}
};

template <class Index>
class IndexFixture : public EngineFixture {
 protected:
  void Link(Ref<Index> linked) {
    index = std::move(linked);
    // Reopening yields an object without its callbacks, so they are set on every link, and before
    // the base can feed the index.
    Attach(*index);
    base->LinkIndex(index);
  }

  // Gives the index what it does not store.
  virtual void Attach(Index&) {}

  void ReopenIndex(RkOpenMode mode = omReadWrite) {
    base->UnlinkIndex(*index);
    Reopen(index, mode);
    Link(index);
  }

  // Runs `change` many times amid locking, rebuilding, reopening and copying, and `check` whenever
  // the index is active. At the end, erasing must give every packet back.
  template <class Change, class Check>
  void Exercise(int rounds, Change change, Check check) {
    // The locked state stands twice, so that it is drawn in two rounds out of five on average.
    constexpr TIndexLockState kStates[] = {lsActive, lsLocked, lsLocked, lsInvalid, lsDropped};
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
      SCOPED_TRACE(round);
      base->SetIndexesLockState(kStates[Below(std::size(kStates))], {});
      for (int step = 0; step < 20; ++step) {
        change();
        if (Below(20) == 0) ReopenIndex();
      }
      // Moves the index to another file in every fifth round, so twenty rounds give four moves. It
      // is unlinked meanwhile, as linking has to start over with the moved object.
      if (round % 5 == 4) {
        base->UnlinkIndex(*index);
        MoveToNewFile(index);
        Link(index);
      }
      base->SetIndexesLockState(lsActive, {});
      ASSERT_EQ(index->LockState(), lsActive);
      check();
    }
    // Searches must give the same results when the index is open for reading alone.
    ReopenIndex(omReadOnly);
    check();
    ReopenIndex();
    // The last change is made and saved in a locked index, so that erasing also has to give back
    // what that state stores.
    index->SetLockState(lsLocked);
    change();
    index->Save();
    index->Erase();
    EXPECT_EQ(PacketCount(), 0);
  }

  Ref<MemoryBase> base = MakeRef<MemoryBase>(kNoObjectId, TempContainer(), 0);
  Ref<Index> index;
};

}  // namespace rkdb
