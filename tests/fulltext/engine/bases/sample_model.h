// What a `SampleContext` should hold, in plain containers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storage/bitsets/persist_bit_array.h"
#include "support/expectations.h"
#include "support/sample_context.h"

namespace rkdb {

inline std::string Content(IRkDataFile& file) {
  std::string content(file.Size(), '\0');
  file.Read(0, content.data(), file.Size());
  return content;
}

// Changes go to the database first and are noted here when the call has returned, so after an
// exception the model still describes the old contents. It assumes that nothing else changes the
// records or memos of the context.
class SampleModel {
 public:
  void Store(SampleContext& db, int32_t rec, const SampleRow& row) {
    std::vector<std::byte> record = row.ToRecord();
    db.base->StoreRecord(rec, record);
    rows_[rec] = row;
  }

  // Also checks the number that the base hands out, which has to be the lowest one without a
  // record, even after deletions.
  void Append(SampleContext& db) {
    const SampleRow row = RandomRow();
    std::vector<std::byte> record = row.ToRecord();
    int32_t lowest_free = 1;
    while (rows_.contains(lowest_free)) ++lowest_free;
    EXPECT_EQ(db.base->AppendRecord(record), lowest_free);
    rows_[lowest_free] = row;
  }

  // Deleting a record takes its memos from both handlers, so the three maps change together.
  void Delete(SampleContext& db, int32_t rec) {
    db.base->DeleteRecord(rec);
    rows_.erase(rec);
    notes_.erase(rec);
    drafts_.erase(rec);
  }

  // Of ten choices, four store, one appends, three delete and two change a memo. The memo may
  // belong to a number without a record.
  void ChangeAtRandom(SampleContext& db) {
    const int32_t rec = 1 + Below(kMaxRec);
    const int choice = Below(10);
    if (choice < 4) return Store(db, rec, RandomRow());
    if (choice < 5) return Append(db);
    if (choice < 8) return Delete(db, rec);
    choice == 8 ? ChangeMemo(*db.notes, notes_, rec) : ChangeMemo(*db.drafts, drafts_, rec);
  }

  void ExpectRecords(SampleContext& db) const {
    EXPECT_EQ(Members(*db.base->GetRecords()), Where([](const SampleRow&) { return true; }));
    std::vector<std::byte> record(SampleRow::kSize);
    for (int32_t rec = 0; rec <= kMaxRec; ++rec) {
      // The buffer is used again for the next number, so ReadRecord has to reset it when there is
      // no record. Otherwise the row before would show up here.
      EXPECT_EQ(db.base->ReadRecord(rec, record, {}), rows_.contains(rec)) << rec;
      const SampleRow row = rows_.contains(rec) ? rows_.at(rec) : SampleRow{};
      EXPECT_EQ(SampleRow::FromRecord(record), row) << rec;
      EXPECT_EQ(db.base->GetFieldString(rec, -1), row.title) << rec;
    }
    ExpectMemos(*db.notes, notes_);
    ExpectMemos(*db.drafts, drafts_);
  }

  void ExpectIndexes(SampleContext& db) const {
    for (const auto& index : db.base->AllIndexes()) {
      EXPECT_EQ(index->LockState(), lsActive) << index->ClassName();
    }
    ExpectSets(*db.tag_sets, Tags);
    ExpectSets(*db.parity_sets, &SampleRow::Parities);
    ExpectOrder(*db.tag_order, Tags);
    ExpectOrder(*db.length_order, &SampleRow::TitleLength);
    ExpectOrder(*db.weight_order, &SampleRow::Weight);
    for (int32_t rec = 1; rec <= kMaxRec; ++rec) {
      const SampleRow row = rows_.contains(rec) ? rows_.at(rec) : SampleRow{};
      EXPECT_EQ(db.region_cache->Values().ReadInt(rec), row.region) << rec;
      EXPECT_EQ(db.length_cache->Values().ReadInt(rec), Count32(row.title)) << rec;
    }
    for (const std::string word : kWords) {
      // RandomRow ends each word with a space, and the one put in front covers the first word.
      // Searching for " re " therefore does not find "red" or "reed", which begin with it.
      const auto has_word = [&](const SampleRow& row) {
        return (" " + row.title).find(" " + word + " ") != std::string::npos;
      };
      EXPECT_EQ(Members(*db.title_words->Search(word, {})), Where(has_word)) << word;
    }
  }

 private:
  using Memos = std::map<int32_t, std::string>;
  using ValuesOf = std::function<RkIntArray(const SampleRow&)>;

  // Random changes and the checks by number stay within 1 to 40. Appended records may lie beyond;
  // the record list, the sets and the orders still cover those.
  static constexpr int32_t kMaxRec = 40;
  static constexpr int32_t kKeyCount = 6;
  static constexpr const char* kWords[] = {"red", "reed", "rod", "blue", "re"};

  static RkIntArray Tags(const SampleRow& row) { return row.tags; }

  int32_t Below(size_t limit) { return static_cast<int32_t>(random_() % limit); }

  SampleRow RandomRow() {
    SampleRow row{.region = static_cast<uint8_t>(Below(256)), .weight = Below(kKeyCount) - 2};
    for (int n = Below(SampleRow::kMaxTags + 1); n > 0; --n) row.tags.push_back(Below(kKeyCount));
    for (int n = Below(4); n > 0; --n) (row.title += kWords[Below(std::size(kWords))]) += ' ';
    return row;
  }

  // Extends the memo in place, replaces it by a new or a foreign file, or takes it away.
  void ChangeMemo(TAbstractMemo& handler, Memos& memos, int32_t rec) {
    const int choice = Below(5);
    if (choice == 0) {
      const Ref<IRkDataFile> taken = handler.ExtractMemo(rec);
      // For a record without a memo, `memos[rec]` adds an empty text, so the handler has to return
      // an empty file rather than none.
      EXPECT_EQ(Content(*taken), memos[rec]);
      // An extracted memo no longer belongs to the handler. It is emptied and saved here so that
      // its contents do not stay behind in the storage.
      taken->Truncate(0);
      taken->Save();
      memos.erase(rec);
      return;
    }
    const Ref<IRkDataFile> file = choice == 1   ? handler.NewMemoFile()
                                  : choice == 2 ? Ref<IRkDataFile>(RkAllocTemporaryDataFile())
                                                : handler.GetMemo(rec);
    // A new or foreign file replaces the old memo, so its text starts empty. The other two choices
    // extend what the record already has.
    if (choice <= 2) memos[rec].clear();
    // Up to 9000 bytes, so that some memos outgrow a block of 8192.
    const std::string text(1 + Below(9000), static_cast<char>('a' + Below(26)));
    file->Write(file->Size(), text.data(), Count32(text));
    handler.SetMemo(rec, file);
    memos[rec] += text;
  }

  template <class Condition>
  RkIntArray Where(Condition condition) const {
    // The map is sorted by record number, so the result is in the ascending order in which the
    // numbers of a bit set are compared with it.
    RkIntArray found;
    for (const auto& [rec, row] : rows_) {
      if (condition(row)) found.push_back(rec);
    }
    return found;
  }

  static void ExpectMemos(TAbstractMemo& handler, const Memos& memos) {
    Memos found;
    for (const int32_t rec : Members(*handler.GetMemoRecords())) {
      found[rec] = Content(*handler.GetMemo(rec));
    }
    // Comparing whole maps also finds memos of records beyond `kMaxRec`.
    EXPECT_TRUE(found == memos);
    for (int32_t rec = 1; rec <= kMaxRec; ++rec)
      EXPECT_EQ(handler.HasMemo(rec), memos.contains(rec));
  }

  void ExpectSets(TBitIndexV01& index, const ValuesOf& values_of) const {
    for (int32_t key = 0; key < kKeyCount; ++key) {
      // The set starts empty, so after the union it holds just the records of this key.
      const Ref<IRkBitArray> set = RkAllocTemporaryBitArray();
      index.CombineInto(key, set, boOr);
      const auto holds = [&](const SampleRow& row) {
        return std::ranges::count(values_of(row), key);
      };
      EXPECT_EQ(Members(*set), Where(holds)) << index.ClassName() << " " << key;
    }
  }

  void ExpectOrder(TUsualIndV01& index, const ValuesOf& values_of) const {
    size_t entry_count = 0;
    std::set<std::pair<int32_t, int32_t>> by_first_value;
    for (const auto& [rec, row] : rows_) {
      const RkIntArray values = values_of(row);
      // Repeated values count separately: the tags {5, 4, 5} make three entries.
      entry_count += values.size();
      // Only the first value decides the place of a record. Records without values come first, and
      // equal ones go by record number.
      by_first_value.emplace(values.empty() ? INT32_MIN : values[0], rec);
    }
    EXPECT_EQ(index.EntryCount(), entry_count);
    RkIntArray order;
    for (const auto& entry : by_first_value) order.push_back(entry.second);
    const Ref<IRkBitArray> all = index.Base().GetRecords();
    EXPECT_EQ(Words(*index.OrderRecords(all, 0, {})), order) << int{index.ObjectId()};
    // Descending order is the exact reverse, so records with equal keys change places too.
    std::ranges::reverse(order);
    EXPECT_EQ(Words(*index.OrderRecords(all, TUsualIndV01::kOrderDescending, {})), order);
  }

  // The fixed seed makes each new model produce the same changes, so a failure can be repeated.
  std::mt19937 random_{6};
  std::map<int32_t, SampleRow> rows_;
  Memos notes_;
  Memos drafts_;
};

}  // namespace rkdb
