#include "storage/bitsets/bit_storage.h"

#include <gmock/gmock.h>

#include <map>
#include <random>

#include "bit_models.h"
#include "storage/packets/packet_access.h"
#include "support/container_fixture.h"

namespace rkdb {
namespace {

using testing::ElementsAre;

Ref<RkPersistBitStorage> NewSets() {
  return MakeRef<RkPersistBitStorage>(MemoryContainer(), kCreateNew);
}

// Member `index` of the start packet.
int32_t SavedMember(RkPersistBitStorage& sets, size_t index) {
  return LoadLE<int32_t>(AsBytes(RkReadPacketString(*sets.Storage(), sets.Save())), index * 4);
}

class BitStorageTest : public ContainerFixture {};

TEST_P(BitStorageTest, AgreesWithAMapThroughSavesAndCopies) {
  std::mt19937 random(GetParam().mapped * 2 + GetParam().safe);
  const auto draw_bit = [&] { return static_cast<int32_t>(random() % 3 * 5000000 + random() % 6); };
  auto sets = MakeRef<RkPersistBitStorage>(storage, kCreateNew);
  std::map<int32_t, BitSet> model;
  for (int step = 1; step <= 4000; ++step) {
    SCOPED_TRACE(step);
    const auto key = static_cast<int32_t>(random() % 2 ? random() % 40 : -(random() % 10) * 1000);
    BitSet& members = model[key & kBitStorageKeyMask];
    const int32_t bit = draw_bit();
    const bool value = random() % 2;
    const auto op = static_cast<RkBitOp>(random() % 6);
    const BitSet operand = {draw_bit(), draw_bit(), draw_bit()};
    if (const unsigned choice = random() % 20; choice < 16) {
      sets->SetBit(key, bit, value);
      Put(members, bit, value);
    } else if (choice == 16) {
      ASSERT_EQ(sets->GetBit(key, bit), members.contains(bit));
    } else if (choice == 17) {
      sets->Combine(key, TemporaryArray(operand), op);
      members = Combined(members, operand, op);
    } else {
      const auto target = TemporaryArray(operand);
      sets->ApplyTo(key, target, op);
      ASSERT_EQ(SetOf(*target), Combined(operand, members, op));
    }
    if (step % 300 != 0) continue;
    const auto target = MemoryContainer();
    const auto copy = MakeRef<RkPersistBitStorage>(target, sets->StoreInstanceTo(target));
    const int32_t id = sets->Save();
    sets = nullptr;
    Reopen();
    sets = MakeRef<RkPersistBitStorage>(storage, id);
    for (const auto& [each_key, expected] : model) ASSERT_EQ(SetOf(*copy, each_key), expected);
    ASSERT_EQ(target->GetPacketCount(), storage->GetPacketCount());
  }
  sets->Erase();
  EXPECT_EQ(storage->GetPacketCount(), 0);
}

TEST_P(BitStorageTest, AChangeIsNotedOrRefusedAtOnce) {
  auto sets = MakeRef<RkPersistBitStorage>(storage, kCreateNew);
  sets->SetBit(1, 7, true);
  const int32_t id = sets->Save();
  sets->SetBit(1, 7, true);
  EXPECT_TRUE(sets->IsModified());
  sets->Save();
  sets = nullptr;

  Reopen(omReadOnly);
  sets = MakeRef<RkPersistBitStorage>(storage, id);
  EXPECT_EQ(Raised([&] { sets->SetBit(1, 8, true); }), "Object is ReadOnly");
  EXPECT_EQ(Raised([&] { sets->LockBitArray(1, true); }), "Object is ReadOnly");
  EXPECT_EQ(SetOf(*sets, 1), BitSet{7});
  sets->StoreInstanceTo(MemoryContainer());
}

INSTANTIATE_TEST_SUITE_P(, BitStorageTest, AllContainerKinds(), ContainerKindName);

TEST(BitStorageKeysTest, CrowdedKeysMoveToTheDenseFile) {
  const struct {
    int32_t first, step, count, dense_count;
  } cases[] = {{0, 1, 16, 15}, {0, 1, 9, 0}, {1000, 100, 16, 0}, {0, 1, 20, 15}, {19, -1, 20, 19}};
  for (const auto& [first, step, count, dense_count] : cases) {
    const auto sets = NewSets();
    for (int32_t i = 0; i < count; ++i) sets->SetBit(first + i * step, 1, true);
    EXPECT_EQ(SavedMember(*sets, 2), dense_count) << first << " by " << step << ", " << count;
  }
}

TEST(BitStorageKeysTest, TheOthersAreStoredAsSortedPairs) {
  const auto sets = NewSets();
  sets->SetBit(900, 1, true);
  sets->SetBit(800, 2, false);
  sets->SetBit(0x40000007, 3, true);
  const auto pairs = MakeRef<RkPersistDataFile>(sets->Storage(), SavedMember(*sets, 1));
  EXPECT_THAT(Words(*pairs), ElementsAre(7, INT32_MIN + 3, 900, INT32_MIN + 1));

  pairs->SetLong(2, 7);
  pairs->Save();
  EXPECT_EQ(Raised([&] { MakeRef<RkPersistBitStorage>(sets->Storage(), sets->ID()); }),
            "RkPersistBitStorage: invalid key table");
}

TEST(BitStorageLockTest, AllLocksOfAKeyShareOneArrayWhichTheLastSaves) {
  const auto sets = NewSets();
  EXPECT_FALSE(LockedBitArray(*sets, 26, false));
  sets->SetBit(26, 1, true);
  LockedBitArray outer(*sets, 26, false);
  {
    const LockedBitArray inner(*sets, 26, true);
    EXPECT_EQ(inner.array(), outer.array());
    inner->SetBit(2, true);
  }
  sets->SetBit(26, 3, true);
  EXPECT_THAT(Members(*outer.array()), ElementsAre(1, 2, 3));
  EXPECT_EQ(sets->Storage()->GetPacketCount(), 0);

  const std::string locked = "RkPersistBitStorage: some BitArray\"s are locked";
  EXPECT_EQ(Raised([&] { sets->Save(); }), locked);
  EXPECT_EQ(Raised([&] { sets->Erase(); }), locked);
  EXPECT_EQ(Raised([&] { sets->UnlockBitArray(26, RkAllocTemporaryBitArray()); }),
            "RkPersistBitStorage: invalid BitArray");
  const auto array = outer.array();
  outer.Release();
  EXPECT_EQ(sets->Storage()->GetPacketCount(), 3);
  EXPECT_EQ(Raised([&] { sets->UnlockBitArray(26, array); }),
            "RkPersistBitStorage: BitArray with key=$0000001A not locked");
}

TEST(PendingBitsTest, AFullBufferIsAppliedUnasked) {
  const auto sets = NewSets();
  int32_t bits = 0;
  for (; sets->Storage()->GetPacketCount() == 0; ++bits) {
    ASSERT_LT(bits, 2'000'000);
    sets->SetBit(1, 2 * bits, true);
    sets->SetBit(2, bits, true);
  }
  EXPECT_EQ(LockedBitArray(*sets, 1, false)->Count(), bits);
  EXPECT_EQ(LockedBitArray(*sets, 2, false)->Count(), bits);
}

}  // namespace
}  // namespace rkdb
