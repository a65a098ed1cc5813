// What a failing container leaves of bit arrays and bit storages.

#include <gtest/gtest.h>

#include "bit_models.h"
#include "support/failing_page_storage.h"

namespace rkdb {
namespace {

class BitsFailureTest : public testing::Test {
 protected:
  void Create(bool safe) {
    pages = MakeRef<FailingPageStorage>();
    storage = RkCreatePacketStorage(pages, safe, "");
  }

  Ref<RkPersistBitArray> Open(int32_t id) { return MakeRef<RkPersistBitArray>(storage, id); }

  Ref<FailingPageStorage> pages;
  Ref<IRkPacketStorage> storage;
};

TEST_F(BitsFailureTest, PagesThatCannotBeWrittenStayPendingAndHinderNobodyElse) {
  Create(false);
  const BitSet members = PacketPages(kBitPageCacheSlots);
  const auto bits = Filled(Open(0), members);
  pages->FailFrom(0);
  EXPECT_EQ(Raised([&] { bits->SetBit(1 << 29, true); }), FailingPageStorage::kMessage);

  EXPECT_EQ(SetOf(*TemporaryArray(PacketPages(200))), PacketPages(200));
  EXPECT_EQ(Raised([&] { bits->Save(); }), FailingPageStorage::kMessage);

  pages->Heal();
  EXPECT_EQ(SetOf(*Open(bits->Save())), members);
}

TEST_F(BitsFailureTest, AFailedSaveOfABitStorageCanBeRepeated) {
  constexpr int32_t kKeys = 20;
  const BitSet before = PacketPages(2);
  const BitSet after = Combined(before, {0, 1000, 1001, 1 << 24}, boXor);
  for (int64_t n = 0;; ++n) {
    SCOPED_TRACE(n);
    Create(false);
    const auto sets = MakeRef<RkPersistBitStorage>(storage, kCreateNew);
    for (int32_t key = 0; key < kKeys; key += 4) sets->Combine(key, TemporaryArray(before), boOr);
    sets->Save();
    for (int32_t key = 0; key < kKeys; key += 2) {
      for (const int32_t bit : before) sets->SetBit(key, bit, false);
      for (const int32_t bit : after) sets->SetBit(key, bit, true);
    }
    pages->FailAt(n);
    Raised([&] { sets->Save(); });
    if (!pages->Heal()) break;

    const auto reloaded = MakeRef<RkPersistBitStorage>(storage, sets->Save());
    for (int32_t key = 0; key < kKeys; key += 2) ASSERT_EQ(SetOf(*reloaded, key), after);
  }
}

TEST_F(BitsFailureTest, AHalfMadeChangeIsNeverCommitted) {
  const std::function<void(Ref<RkPersistBitArray>&)> changes[] = {
      [](auto& bits) { bits->Clear(); }, [](auto& bits) { bits->SetRange(5, 1 << 20, true); },
      [](auto& bits) { bits->Combine(TemporaryArray({0}), boAnd); },
      [](auto& bits) {
        bits->SetBit(500, true);
        EvictAllPages();
        bits = nullptr;
      }};
  for (const auto& change : changes) {
    Create(true);
    auto bits = Filled(Open(0), PacketPages(3));
    bits->Save();
    storage->Commit();
    pages->FailAt(0);
    Raised([&] { change(bits); });
    ASSERT_TRUE(pages->Heal());
    EXPECT_THROW(storage->Commit(), Exception);
  }
}

TEST_F(BitsFailureTest, NorIsABitStorageThatIsDroppedUnsaved) {
  Create(true);
  auto sets = MakeRef<RkPersistBitStorage>(storage, kCreateNew);
  sets->Combine(1, TemporaryArray({1, 2}), boOr);
  sets->Save();
  storage->Commit();
  sets->Combine(1, TemporaryArray({2}), boAnd);  // deletes the packet that the saved key names
  sets = nullptr;
  EXPECT_THROW(storage->Commit(), Exception);
}

}  // namespace
}  // namespace rkdb
