// The base of the indexes, and the three kinds that file whole values.

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <string>

#include "database/index/bit_index.h"
#include "database/index/hash_index.h"
#include "database/index/index_fixture.h"
#include "database/index/string_index.h"
#include "database/index/usual_index.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using AnyIndexTest = IndexTest<RkIndex>;
using BitIndexTest = IndexTest<RkBitIndex>;
using UsualIndexTest = IndexTest<RkUsualIndex>;

TEST_F(AnyIndexTest, EachKindIsFoundByItsWordAndByItsClassName) {
  const struct {
    const char *kind, *class_name, *interface;
    RkDBIndexType type;
  } kinds[] = {
      {"bit", "RkBitIndex", "IRkDBManualBitIndex", idx_itBit},
      {"string", "RkStringIndex", "IRkDBStringIndex", idx_itString},
      {"usual", "RkUsualIndex", "IRkDBUsualIndex", idx_itUsual},
      {"hash", "RkHashIndex", "IRkDBHashIndex", idx_itHash},
  };
  for (const auto& k : kinds) {
    Create(k.kind);
    EXPECT_EQ(RkIndex::FindIndexClass(k.class_name), RkIndex::FindIndexKind(k.kind));
    EXPECT_EQ(index_->GetIndexType(), k.type);
    EXPECT_EQ(index_->GetMetaInfo("Meta.Interface.Name"), k.interface);
    EXPECT_EQ(index_->GetMetaInfo("Meta.Index.Name"), "Test");
    EXPECT_EQ(index_->GetMetaInfo("meta.index.name"), "");
  }
  EXPECT_EQ(RkIndex::FindIndexClass("RkPersistDataFile"), nullptr);
}

TEST_F(AnyIndexTest, TheAccessInformationIsStoredFirst) {
  const RkIndexAccessInfo access{idx_atField, "I", "T", {"p", "qr"}, "F", Guid{{7}}};
  const int32_t id = RkIndex::FindIndexKind("usual")->CreateWithAccess(storage_, access)->Save();
  // First a byte for the access type, then each text behind its length in four bytes, low byte
  // first: 01000000 49 is "I". The field and the guid come before the parameters, unlike in the
  // struct, and the parameters follow their count, 2.
  const std::string stored = FromHex(
      "02 01000000 49 01000000 54 01000000 46 07000000 00000000 00000000 00000000"
      "02000000 01000000 70 02000000 7172 00000000");
  EXPECT_EQ(RkReadPacketString(*storage_, id), stored);
  const int32_t copy = MakeRef<RkUsualIndex>(storage_, id)->StoreInstanceTo(storage_);
  EXPECT_EQ(RkReadPacketString(*storage_, copy), stored);
}

TEST_F(AnyIndexTest, ARefusedIndexStoresNothing) {
  EXPECT_EQ(Raised([&] {
              Create("string", {"SingleWord", "singleword"});
            }),
            "Invalid parameter for string index: \"singleword\"");
  // The packet would need 8148 + 45 bytes: 1 for the access type, 8 for "Test", 4 for each of the
  // two empty names, 16 for the guid, 4 for the count of parameters, 4 for the length of this one
  // and 4 at the end.
  EXPECT_EQ(Raised([&] { Create("bit", {std::string(8148, 'p')}); }),
            "Stored size too large: 8193");
  EXPECT_EQ(storage_->GetPacketCount(), 0);
}

TEST_F(BitIndexTest, AgreesWithAScanThroughChangesAndReloads) {
  Create("bit");
  std::mt19937 random(3);
  const auto random_value = [&] { return static_cast<int32_t>(random() % 12) - 2; };
  std::map<int32_t, RkIntArray> rows;
  // A single value goes in as text and several as an array of numbers, so both forms have to be
  // filed under the same number.
  const auto data_of = [](const RkIntArray& values) -> Ref<IRkDBDataObject> {
    if (values.empty()) return nullptr;
    return values.size() == 1 ? ValueOf(std::to_string(values[0])) : ArrayOf(dbtInteger, values);
  };
  const auto scan = [&](const RkIntArray& wanted) {
    RkIntArray found;
    for (const auto& [row, values] : rows) {
      if (std::ranges::find_first_of(values, wanted) != values.end()) found.push_back(row);
    }
    return found;
  };
  for (int step = 0; step < 1000; ++step) {
    const int32_t row = 1 + random() % 50 * 5000;
    RkIntArray values(random() % 4);
    std::ranges::generate(values, random_value);
    index_->OnChange(row, 0, data_of(rows[row]), data_of(values));
    rows[row] = values;
    if (step % 100 == 99) SaveAndReload();
    const RkIntArray wanted = {random_value(), random_value()};
    ASSERT_EQ(Members(*index_->GetBits(wanted[0])), scan({wanted[0]})) << step;
    ASSERT_EQ(Members(*index_->GetUnion(SetOf(wanted), nullptr)), scan(wanted)) << step;
  }
}

TEST_F(BitIndexTest, AValueThatIsNoNumberChangesNothing) {
  Create("bit");
  index_->OnChange(1, 0, nullptr, ValueOf(5));
  // The good element stands first: an index that filed while it converted would have row 1 under 6
  // before it met "x".
  const auto new_data = ArrayOf(dbtString, RkStrArray{"6", "x"});
  EXPECT_THROW(index_->OnChange(1, 0, ValueOf(5), new_data), ConversionError);
  EXPECT_THAT(Members(*index_->GetBits(5)), ElementsAre(1));
  EXPECT_THAT(Members(*index_->GetBits(6)), IsEmpty());
}

TEST_F(BitIndexTest, ChangesAfterClearAreSaved) {
  Create("bit");
  index_->SetBits(1, SetOf({1, 2}));
  SaveAndReload();
  index_->Clear();
  index_->Save();
  index_->SetBits(2, SetOf({3, 4}));
  index_->SetBits(2, SetOf({4, 5}));
  SaveAndReload();
  EXPECT_THAT(Members(*index_->GetUnion(SetOf({1, 2}), nullptr)), ElementsAre(4, 5));
  EXPECT_THROW(index_->SetBits(3, nullptr), InvalidCastError);
  EXPECT_FALSE(index_->IsModified());
  index_->Erase();
  EXPECT_EQ(storage_->GetPacketCount(), 0);
}

TEST_F(BitIndexTest, AUnionReportsEachValueAndSurvivesWhatProgressDoes) {
  Create("bit");
  for (const int32_t value : {1, 2, 3}) index_->SetBits(value, SetOf({value * 10}));
  const Ref<IRkBitArray> values = SetOf({1, 2, 3});
  std::vector<int> reports;
  index_->GetUnion(values, NotingIn(reports));
  // Each report comes before its value is read: 0, 100 / 3 and 200 / 3, rounded down.
  EXPECT_THAT(reports, ElementsAre(0, 33, 66));
  EXPECT_FALSE(index_->GetUnion(values, [](uint8_t percent) { return percent == 66; }));
  EXPECT_THAT(Raised([&] { index_->GetUnion(nullptr, nullptr); }), HasSubstr("needs a set"));

  // The first report empties the set of values, yet 10 and 20 are found, so the union must not
  // depend on that set once it has begun. The report at 66 clears the index and drops the
  // fixture's reference before value 3 is read, so 30 is missing, and the index has to live on
  // until the call returns.
  const Ref<IRkBitArray> rows = index_->GetUnion(values, [&](uint8_t percent) {
    values->Clear();
    if (percent == 66) std::exchange(index_, nullptr)->Clear();
    return false;
  });
  EXPECT_THAT(Members(*rows), ElementsAre(10, 20));
}

TEST_F(BitIndexTest, AnIndexThatOutlivesItsOwnerRefusesChanges) {
  Create("bit");
  index_->SetBits(1, SetOf({1, 2}));
  index_->Save();
  // The owner is a temporary that ends with this statement, which leaves the index without one:
  // changes are refused from here on, but reading goes on.
  index_->SetOwner(MakeRef<RkPersistDataFile>(storage_, kCreateNew).Get());
  EXPECT_THAT(Raised([&] { index_->Clear(); }), HasSubstr("closed"));
  EXPECT_THAT(Raised([&] { index_->SetBits(1, SetOf({})); }), HasSubstr("closed"));
  EXPECT_THAT(Members(*index_->GetBits(1)), ElementsAre(1, 2));
}

TEST_F(BitIndexTest, AChangeThatFailsHalfWayIsNeverCommitted) {
  const auto prepare = [&] {
    Create("bit");
    index_->SetBits(1, SetOf({1, 2, 1 << 20}));
  };
  ExpectNoHalfChangeIsCommitted(prepare, [&] { index_->SetBits(1, SetOf({3, 1 << 25})); });
  ExpectNoHalfChangeIsCommitted(prepare, [&] { index_->Clear(); });
}

class HashIndexTest : public IndexTest<RkHashIndex> {
 protected:
  HashIndexTest() { Create("hash"); }

  // The callback belongs to the index object, not to its packet, so it must be set again after
  // each reload. reads_ counts how often the index asks for a row.
  void Link() {
    index_->SetRowDataCallBack([this](RkIndex&, int32_t row) { return ++reads_, rows_[row]; });
  }

  void Change(int32_t row, const Ref<IRkDBDataObject>& data) {
    index_->OnChange(row, 0, std::exchange(rows_[row], data), data);
  }

  RkIntArray Find(const Variant& value) { return Members(*index_->Find(ValueOf(value))); }

  std::map<int32_t, Ref<IRkDBDataObject>> rows_;
  size_t reads_ = 0;
};

TEST_F(HashIndexTest, AgreesWithAScanAndReadsOnlyTheRowsThatItFinds) {
  std::mt19937 random(4);
  Link();
  for (int step = 0; step < 1000; ++step) {
    const auto value = static_cast<int32_t>(random() % 30);
    // Values 0 to 4 stand for no data, so about one change in six empties its row, and a search
    // for one of them must find nothing and read nothing.
    Change(1 + random() % 60 * 3000, value < 5 ? nullptr : ValueOf(value));
    if (step % 100 == 99) SaveAndReload(), Link();
    const auto wanted = static_cast<int32_t>(random() % 30);
    RkIntArray expected;
    for (const auto& [row, data] : rows_) {
      if (data && data->AsValue()->GetValue() == wanted) expected.push_back(row);
    }
    reads_ = 0;
    ASSERT_EQ(Find(wanted), expected) << step;
    ASSERT_EQ(reads_, expected.size()) << step;
  }
}

// The key is the digest's four words joined by exclusive or: d41d8cd9 ^ 8f00b204 ^ e9800998 ^
// ecf8427e = 5e65753b, and those bytes read low byte first are 0x3B75655E. The two numbers below
// share one key, so Find has to read the rows to tell them apart and refuses to run without the
// callback.
TEST_F(HashIndexTest, TellsApartValuesWithOneHash) {
  // The digest of no bytes is d41d8cd9 8f00b204 e9800998 ecf8427e.
  EXPECT_EQ(RkHashIndex::HashKey(""), 0x3B75655E);
  const int32_t a = 59945, b = 78683;
  ASSERT_EQ(RkHashIndex::HashKey(RkHashIndex::KeyOfValue(ValueOf(a))),
            RkHashIndex::HashKey(RkHashIndex::KeyOfValue(ValueOf(b))));
  Change(1, ValueOf(a));
  Change(2, ValueOf(b));
  EXPECT_EQ(Raised([&] { Find(a); }), "GetRowDataCallBack not set");
  Link();
  EXPECT_THAT(Find(a), ElementsAre(1));
  EXPECT_THAT(Find(b), ElementsAre(2));
}

TEST_F(UsualIndexTest, SortsByTheSavedKeysInBothDirections) {
  Create("usual");
  std::mt19937 random(5);
  // The place in the list is the row: rows 1 to 3 get the extremes of a signed key and -1, and row
  // 0 is never in the set.
  RkIntArray keys = {0, INT_MIN, INT_MAX, -1};
  while (keys.size() < 20'000) keys.push_back(static_cast<int32_t>(random()));
  SaveAndReload();
  index_->GetDataFile()->Write(0, keys.data(), Count32(keys) * sizeof(int32_t));
  SaveAndReload();

  keys.push_back(0);  // of a row beyond the end of the file
  RkIntArray rows;
  // Every row up to 100, then every second one, which ends exactly at row 20000, the one without a
  // stored key; it must sort as 0.
  for (int32_t row = 1; row < Count32(keys); row += row < 100 ? 1 : 2) rows.push_back(row);
  const Ref<IRkBitArray> set = SetOf(rows);
  // Keys have to differ among these rows, since neither this sort nor the reversal below gives
  // ties a fixed order.
  std::ranges::sort(rows, {}, [&](int32_t row) { return keys[row]; });
  EXPECT_TRUE(Words(*index_->Sort(set, true, nullptr)) == rows);
  std::ranges::reverse(rows);
  EXPECT_TRUE(Words(*index_->Sort(set, false, nullptr)) == rows);
}

TEST_F(UsualIndexTest, ReportsEverySeventeenthRowAndStops) {
  Create("usual");
  const Ref<IRkBitArray> rows = SetOf({});
  std::vector<int> reports;
  EXPECT_EQ(index_->Sort(rows, true, NotingIn(reports))->Size(), 0);
  rows->SetRange(1, 40, true);
  index_->Sort(rows, true, NotingIn(reports));
  // The 40 rows are counted twice, so the scale has 80 steps: 0, 17 and 34 of 80 are 0, 21 and 42
  // percent, and the second pass adds 40 to each count, which gives 50, 71 and 92. The empty set
  // before reported nothing.
  EXPECT_THAT(reports, ElementsAre(0, 21, 42, 50, 71, 92));
  for (const int stop_at : reports) {
    EXPECT_FALSE(index_->Sort(rows, true, [&](uint8_t percent) { return percent == stop_at; }));
  }
  EXPECT_THAT(Raised([&] { index_->Sort(nullptr, true, nullptr); }), HasSubstr("needs a set"));
}

TEST_F(UsualIndexTest, AChangeThatFailsHalfWayIsNeverCommitted) {
  const std::string keys(3 * kPageSize, 'k');
  const auto write = [&] { index_->GetDataFile()->Write(0, keys.data(), Count32(keys)); };
  const auto prepare = [&] { Create("usual"), write(); };
  ExpectNoHalfChangeIsCommitted(prepare, write);
  ExpectNoHalfChangeIsCommitted(prepare, [&] { index_->GetDataFile()->Truncate(4); });
}

TEST_F(UsualIndexTest, AKeyFileThatOutlivesItsIndexRefusesChanges) {
  Create("usual");
  // The test's own reference keeps the file alive while SaveAndReload drops the index. Row 1 can
  // still be mapped to its key 7, but not changed.
  const Ref<IRkDataFile> keys = index_->GetDataFile();
  keys->SetLong(1, 7);
  SaveAndReload();
  EXPECT_THAT(Raised([&] { keys->SetLong(1, 8); }), HasSubstr("closed"));
  EXPECT_THAT(Members(*SetOf({1})->Remap(keys, nullptr)), ElementsAre(7));
}

}  // namespace
}  // namespace rkdb
