/*
 * Checks two stores that keep a set of numbers under each key, one linear and one hashed, against
 * a map of std::set. Both go through the same kinds of random change, with Combined working out
 * the expected sets. Reloads and moves to a new file are mixed in, so changes meet freshly loaded
 * sets as well. Further tests fix the stored bytes of both stores and the limits of the hashed
 * one.
 */
#include <map>
#include <numeric>
#include <set>

#include "fulltext/engine/engine_fixture.h"
#include "fulltext/engine/indexes/hashed_bit_storage.h"
#include "fulltext/engine/indexes/linear_bit_storage.h"

namespace rkdb {
namespace {

using Numbers = std::set<int32_t>;

// Filtering the union is enough, since no operation yields a number found in neither set. The
// results are indexed by op, so their order must match the values of RkBitOp. For {1, 2} and {2,
// 3}, boAndNot keeps just 1.
Numbers Combined(const Numbers& self, const Numbers& other, RkBitOp op) {
  Numbers all = self;
  all.insert(other.begin(), other.end());
  std::erase_if(all, [&](int32_t number) {
    const bool a = self.contains(number);
    const bool b = other.contains(number);
    const bool results[] = {a || b, a && b, a != b, a && !b, b && !a, b};
    return !results[op];
  });
  return all;
}

Ref<BitID> SetOf(const Numbers& numbers) {
  const Ref<BitID> set = NewTempBitID();
  set->Include(Listed(numbers));
  return set;
}

template <class Storage>
class QelBitStorageTest : public EngineFixture {
 protected:
  // Few, so that sets of none and of one number are common; on several pages.
  Numbers SomeNumbers() {
    Numbers numbers;
    for (int count = Below(4); count > 0; --count) numbers.insert(Below(5) * 20000);
    return numbers;
  }

  void ChangeAtRandom(int32_t key) {
    const Numbers numbers = SomeNumbers();
    Numbers& expected = model[key];
    // 0 to 5 are the bit operations, with boCopy the last; 6, 7 and 8 pick the other ways to
    // change a set.
    if (const int32_t op = Below(9); op <= boCopy) {
      sets->CombineFrom(key, SetOf(numbers)->Bits(), static_cast<RkBitOp>(op));
      expected = Combined(expected, numbers, static_cast<RkBitOp>(op));
    } else if (op == 6) {
      const Numbers added = SomeNumbers();
      sets->ApplyDelta(key, *SetOf(numbers), *SetOf(added));
      // Removal comes before addition, so a number in both sets ends up present.
      expected = Combined(Combined(expected, numbers, boAndNot), added, boOr);
    } else if (op == 7) {
      for (const int32_t number : numbers) sets->SetBit(key, number, false);
      expected = Combined(expected, numbers, boAndNot);
    } else {
      if constexpr (std::is_same_v<Storage, TBitStorageHashe>) {
        sets->AddNumbers(key, Listed(numbers));
      } else {
        for (const int32_t number : numbers) sets->SetBit(key, number, true);
      }
      expected = Combined(expected, numbers, boOr);
    }
  }

  Ref<Storage> sets = Make<Storage>();
  std::map<int32_t, Numbers> model;
};

using Storages = testing::Types<TBitStorageLinear, TBitStorageHashe>;
TYPED_TEST_SUITE(QelBitStorageTest, Storages, );

TYPED_TEST(QelBitStorageTest, AgreesWithAMapThroughReloadsAndCopies) {
  for (int step = 1; step <= 2000; ++step) {
    this->ChangeAtRandom(this->Below(12) * 700);
    if (step % 90 == 0) this->Reopen(this->sets);
    if (step % 400 == 0) this->MoveToNewFile(this->sets);

    // Changes use 12 keys, 0 to 7700, but reads use 13. Key 8400 is therefore never written and
    // must behave like an empty set.
    const int32_t key = this->Below(13) * 700;
    const auto op = static_cast<RkBitOp>(this->Below(6));
    const Numbers before = this->SomeNumbers();
    const Ref<BitID> target = SetOf(before);
    ASSERT_EQ(this->sets->GetBit(key, 20000), this->model[key].contains(20000));
    this->sets->CombineInto(key, target->Bits(), op);
    ASSERT_EQ(Members(*target->Bits()), Listed(Combined(before, this->model[key], op))) << step;
  }
  std::vector<int32_t> keys;
  for (const auto& entry : this->model) {
    // The model also has entries for keys that were only read or whose sets were emptied, and
    // GetKeys must not list those.
    if (!entry.second.empty()) keys.push_back(entry.first);
  }
  this->Reopen(this->sets, omReadOnly);
  EXPECT_EQ(Members(*this->sets->GetKeys()), keys);
}

using LinearStorageTest = QelBitStorageTest<TBitStorageLinear>;
using HashedStorageTest = QelBitStorageTest<TBitStorageHashe>;

TEST_F(LinearStorageTest, StoresOneCellForEachKeyModulo24Bits) {
  // The top byte of the key is dropped, so the number lands in cell 2, behind two empty cells. A
  // single number sits in the cell itself, as 0x80000000 + 7.
  sets->SetBit(2 + (1 << 24), 7, true);
  EXPECT_TRUE(sets->HasKey(2));
  EXPECT_EQ(container->NewVirtualFile(sets->Save())->ReadAll(),
            FromHex("00000000 00000000 07000080"));
  sets->SetBit(2, 7, false);
  EXPECT_FALSE(sets->HasKey(2));
}

TEST_F(HashedStorageTest, StoresItsKeysInOrderAndChecksThat) {
  sets->SetBit(30, 1, true);
  sets->SetBit(-1, 2, true);
  // Clearing a bit under an absent key still creates the key, with an empty set that is stored as
  // 0.
  sets->SetBit(20, 3, false);
  Reopen(sets);
  EXPECT_TRUE(sets->HasKey(20));
  const Ref<VirtualFile> stored = container->NewVirtualFile(sets->ID());
  // A two-byte count, the keys in signed order (-1, 20, 30), then their sets in the same order.
  EXPECT_EQ(stored->ReadAll(),
            FromHex("0300 FFFFFFFF 14000000 1E000000 02000080 00000000 01000080"));

  // Offset 6 is the low byte of the second key. 0x1E turns 20 into 30, equal to the third key, so
  // the keys no longer rise.
  stored->Write(6, AsBytes("\x1E"));
  EXPECT_EQ(Raised([&] { Make<TBitStorageHashe>(0, stored->Save()); }),
            "TBitStorageHashe corrupted...");
  // The count now promises 65535 keys, far more than the file holds, so loading runs out of data.
  stored->Write(0, AsBytes("\xFF\xFF"));
  EXPECT_THROW(Make<TBitStorageHashe>(0, stored->Save()), StreamError);
}

TEST_F(HashedStorageTest, RefusesToSaveTooManyKeysAndKeepsWhatWasStored) {
  sets->SetBit(0, 7, true);
  const int32_t id = sets->Save();
  // Together with key 0 this makes 65536 keys, one more than a two-byte count can express. The
  // refused save must leave the contents under id as they were.
  for (int32_t key = 1; key <= 0xFFFF; ++key) sets->AddNumbers(key, {});
  EXPECT_EQ(Raised([&] { sets->Save(); }), "TBitStorageHashe cannot store 65536 keys");
  EXPECT_TRUE(Make<TBitStorageHashe>(0, id)->GetBit(0, 7));
}

TEST_F(HashedStorageTest, KeepsEveryNumberWhenTooManyAreWaiting) {
  std::vector<int32_t> numbers(600'000);
  std::iota(numbers.begin(), numbers.end(), 1);
  // The three keys receive 1.8 million numbers before the first set is read back.
  for (const int32_t key : {1, 2, 3}) sets->AddNumbers(key, numbers);
  for (const int32_t key : {1, 2, 3}) EXPECT_EQ(sets->FindLoadedSet(key)->Count(), 600'000);
  // The object was never saved, so packets it used along the way must disappear with it.
  sets = nullptr;
  EXPECT_EQ(PacketCount(), 0);
}

}  // namespace
}  // namespace rkdb
