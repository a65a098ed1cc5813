#include <gmock/gmock.h>

#include <random>
#include <thread>

#include "bit_models.h"
#include "storage/bitsets/bit_tree.h"
#include "storage/bitsets/tree_combine.h"
#include "storage/global_lock.h"
#include "storage/objects/data_file.h"
#include "storage/packets/packet_access.h"
#include "storage/temporary_storage.h"
#include "support/container_fixture.h"

namespace rkdb {
namespace {

using testing::ElementsAre;

// Numbers that crowd round the edges of a few pages, under three top entries.
int32_t DrawBit(std::mt19937& random) {
  constexpr std::array kPages = {0, 1, 2, 255, 256, 32767};
  return kPages[random() % kPages.size()] * kBitPageBits + static_cast<int32_t>(random() % 12) - 6;
}

void ApplyRandomChange(std::mt19937& random, const Ref<RkPersistBitArray>& bits, BitSet& model) {
  const int32_t bit = DrawBit(random);
  const bool value = random() % 2;
  if (const unsigned choice = random() % 20; choice < 10) {
    ASSERT_EQ(bits->GetBit(bit), model.contains(bit & kBitNumberMask));
    bits->SetBit(bit, value);
    Put(model, bit, value);
  } else if (choice < 12) {
    const int32_t last = bit + static_cast<int32_t>(random() % 80) - 5;
    bits->SetRange(bit, last, value);
    for (int32_t each = bit; each <= last; ++each) Put(model, each, value);
  } else if (choice < 16) {
    int32_t first = 0;
    ASSERT_EQ(bits->PopFirst(first), !model.empty());
    ASSERT_EQ(first, model.empty() ? -1 : model.extract(model.begin()).value());
  } else if (choice < 19) {
    BitSet members;
    for (unsigned n = random() % 30; n > 0; --n) Put(members, DrawBit(random), true);
    const auto other = TemporaryArray(members);
    if (value) other->SaveToString();  // its pages leave the cache
    const auto op = static_cast<RkBitOp>(random() % 6);
    bits->Combine(other, op);
    model = Combined(model, members, op);
  } else if (value) {
    const auto op = static_cast<RkBitOp>(random() % 6);
    bits->Combine(bits, op);
    model = Combined(model, model, op);
  } else {
    bits->LoadFromString(bits->SaveToString());
  }
}

class BitArrayTest : public ContainerFixture {
 protected:
  Ref<RkPersistBitArray> Open(int32_t id) { return MakeRef<RkPersistBitArray>(storage, id); }
};

TEST_P(BitArrayTest, AgreesWithASetThroughSavesCopiesAndEvictions) {
  std::mt19937 random(GetParam().mapped * 2 + GetParam().safe);
  auto bits = Open(0);
  BitSet model;
  for (int step = 0; step < 2000; ++step) {
    SCOPED_TRACE(step);
    ASSERT_NO_FATAL_FAILURE(ApplyRandomChange(random, bits, model));
    if (random() % 10 == 0) EvictAllPages();
    if (random() % 20 == 0) bits->Save();
    if (step % 50 == 0) {
      const auto target = MemoryContainer();
      ASSERT_EQ(SetOf(*MakeRef<RkPersistBitArray>(target, bits->StoreInstanceTo(target))), model);
      const int32_t id = bits->Save();
      bits = nullptr;
      Reopen();
      bits = Open(id);
    }
    if (random() % 2) continue;  // so that changes meet counts that are not known
    ASSERT_EQ(bits->Count(), std::ssize(model));
    ASSERT_EQ(SetOf(*bits->Clone()), model);
    std::vector<int32_t> lowest(10);
    lowest.resize(bits->GetSomeBits(lowest.data(), 10));
    ASSERT_EQ(lowest, std::vector(model.begin(),
                                  std::next(model.begin(), std::min<size_t>(10, model.size()))));
  }
  bits->Erase();
  EXPECT_EQ(storage->GetPacketCount(), 0);
}

TEST_P(BitArrayTest, ReadingChangesNothing) {
  for (const BitSet& members : {BitSet{}, BitSet{1 << 24}, PacketPages(2)}) {
    const int32_t id = Filled(Open(0), members)->Save();
    Reopen(omReadOnly);
    {
      const auto bits = Open(id);
      const auto copy = RkAllocTemporaryBitArray();
      copy->LoadFromString(bits->SaveToString());
      EXPECT_EQ(SetOf(*copy), members);
      bits->StoreInstanceTo(MemoryContainer());
      EXPECT_EQ(Raised([&] { bits->SetBit(5, false); }), "Object is ReadOnly");
    }
    Reopen();
    const std::string before = ReadWholeFile(path);
    Open(id)->SaveToString();
    Open(id)->StoreInstanceTo(MemoryContainer());
    EXPECT_TRUE(ReadWholeFile(path) == before);
  }
}

INSTANTIATE_TEST_SUITE_P(, BitArrayTest, AllContainerKinds(), ContainerKindName);

class StoredBitsTest : public testing::Test {
 protected:
  Ref<RkPersistBitArray> Open(int32_t id) { return MakeRef<RkPersistBitArray>(storage, id); }
  int32_t Store(const BitSet& members) { return Filled(Open(0), members)->Save(); }
  std::string Packet(int32_t id) { return RkReadPacketString(*storage, id); }

  // The packet that the first entry of a node refers to.
  int32_t FirstChild(int32_t node_id) { return LoadLE<int32_t>(AsBytes(Packet(node_id)), 6); }

  const Ref<IRkPacketStorage> storage = MemoryContainer();
};

TEST_F(StoredBitsTest, HasTheKnownStoredForms) {
  EXPECT_EQ(Store({}), 0);
  EXPECT_EQ(static_cast<uint32_t>(Store({(1 << 30) + 5})), 0x80000005);
  EXPECT_EQ(storage->GetPacketCount(), 0);

  const int32_t id = Store({0, 40000});
  EXPECT_EQ(Packet(id).erase(6, 4), FromHex("02000000 0100 02000000"));
  EXPECT_EQ(Packet(FirstChild(id)), FromHex("02000000 0200 00000080 0100 401C409C 0100"));
  EXPECT_EQ(storage->GetPacketCount(), 2);

  EXPECT_EQ(Open(0)->SaveToString(), FromHex("0000"));
  EXPECT_EQ(TemporaryArray({32768, 32769, 32770})->SaveToString(),
            FromHex("0100 0200 0000 00000000 0000 0400 0707FC7F 0300"));
}

TEST_F(StoredBitsTest, ASingleBitSurvivesASecondUnderAnotherNode) {
  const auto bits = Open(Store({7}));
  bits->SetBit(1 << 23, true);
  EXPECT_THAT(Members(*Open(bits->Save())), ElementsAre(7, 1 << 23));

  const auto received = Open(0);
  received->LoadFromString(TemporaryArray({1 << 23, (1 << 23) + 1})->SaveToString());
  EXPECT_EQ(received->Count(), 2);
}

TEST_F(StoredBitsTest, RangesOfWholePagesNeedNoPacketsAndAnyEndsAreHarmless) {
  const auto bits = Open(0);
  bits->SetRange(0, 65535, true);
  EXPECT_EQ(Packet(FirstChild(bits->Save())), FromHex("00000100 0200 FFFFFF7F 0080 FFFFFF7F 0080"));
  bits->SetRange(INT32_MIN, INT32_MAX, true);
  EXPECT_EQ(bits->Count(), 1 << 30);
  bits->SetRange(2, (1 << 30) - 2, false);
  EXPECT_THAT(Members(*bits), ElementsAre(0, 1, (1 << 30) - 1));
  bits->SetRange(INT32_MAX, INT32_MAX, false);
  bits->SetRange(-5, 1, false);
  EXPECT_EQ(bits->Save(), 0);
  EXPECT_EQ(storage->GetPacketCount(), 0);
}

TEST_F(StoredBitsTest, PagesLeaveTheCacheInTheOrderOfTheirArrival) {
  auto bits = Filled(Open(0), PacketPages(kBitPageCacheSlots));
  bits->GetBit(0);
  EXPECT_EQ(storage->GetPacketCount(), 0);
  bits->SetBit(kBitPageCacheSlots * kBitPageBits, true);
  EXPECT_EQ(storage->GetPacketCount(), 1);
  bits->GetBit(kBitPageBits);
  EXPECT_EQ(storage->GetPacketCount(), 1);
  bits = nullptr;
  EXPECT_EQ(storage->GetPacketCount(), 0);
}

TEST_F(StoredBitsTest, ABadStreamChangesNothing) {
  const auto bits = Open(Store({1, 2}));
  const int32_t packets = storage->GetPacketCount();
  const std::string page = "0400 0707FC7F 0300 ";
  for (const std::string& hex : std::vector<std::string>{
           "", "8100", "0100 0101", "0100 0200" + page, "0100 0200" + page + "8813",
           "0100 0100 0000 01100000 0300",                                     // a packet ID
           "0100 0100 0000 05000580 0200",                                     // wrong counts
           "0100 0100 0400 0707FC7F FFFF", "0100 0100 0400 0707F87F 0300"}) {  // a short page
    EXPECT_EQ(Raised([&] { bits->LoadFromString(FromHex(hex)); }), "Error loading BA") << hex;
  }
  EXPECT_EQ(Raised([&] { bits->LoadFromString(FromHex("0100 0100" + page + "00")); }),
            "Loading BA: stream error");
  EXPECT_THAT(Members(*bits), ElementsAre(1, 2));
  EXPECT_EQ(storage->GetPacketCount(), packets);
}

TEST_F(StoredBitsTest, DamageIsReported) {
  const struct {
    int depth;
    size_t offset;
    std::string hex, error;
  } cases[] = {{0, 4, "0200", "ERROR LOADING FBIT: BIP0"},
               {0, 10, "FFFFFFFF", "ERROR LOADING FBIT: BIP0"},
               {0, 10, "04", "ERROR LOADING FBIT: BIP1"},
               {1, 4, "0000", "ERROR LOADING FBIT: BIP1"},
               {1, 6, "FFFFFF7F", "ERROR LOADING FBIT: BIP1"},
               {1, 10, "FFFF", "ERROR LOADING FBIT: BIP1"},
               {2, 1, "0F", "ERROR LOADING FBIT: BIP1"},
               {2, 3, "70", "DeCompressBitPage"}};
  for (const auto& damage : cases) {
    const int32_t root = Store({0, 1, 2});
    int32_t id = root;
    for (int level = 0; level < damage.depth; ++level) id = FirstChild(id);
    const std::string patch = FromHex(damage.hex);
    storage->UpdatePacket(id, AsBytes(Packet(id).replace(damage.offset, patch.size(), patch)));
    EXPECT_EQ(Raised([&] { Members(*Open(root)); }), damage.error) << damage.hex;
  }
}

TEST_F(StoredBitsTest, ChangesDroppedUnsavedLeaveAReadableTree) {
  const BitSet members = PacketPages(2);
  const int32_t id = Store(members);
  Filled(Open(id), {5, 1 << 25});
  EXPECT_EQ(SetOf(*Open(id)), members) << "nothing had reached the container";

  {
    const auto bits = Filled(Open(id), {500, 1 << 25, (1 << 25) + 1, (1 << 25) + 2});
    EvictAllPages();
  }
  EXPECT_EQ(SetOf(*Open(id)), Combined(members, {500}, boOr));
  Open(id)->Erase();
  EXPECT_EQ(storage->GetPacketCount(), 0);
}

// The other array's node at 2 is loaded, but an operation has emptied it. Whatever the operation,
// the array that changes gets no node there: a node without bits is as good as none.
TEST(BitTreeTest, ACombinationAddsNoNodeWhereTheOtherArraysNodeHasNoBits) {
  const RkGlobalLock lock;
  const auto storage = MemoryContainer();
  const int32_t emptied = 2 * kMaxMidEntries * kBitPageBits + 5;
  for (const RkBitOp op : {boOr, boAnd, boXor, boAndNot, boNotAnd, boCopy}) {
    RkBitTopNode self(*storage);
    RkBitTopNode other(*storage);
    RkPutTreeBit(self, 1, true);
    RkPutTreeBit(other, emptied, true);
    RkPutTreeBit(other, emptied, false);
    RkCombineBitTrees(self, other, op);
    EXPECT_EQ(FindMidNode(self, 2), nullptr) << "operation " << int{op};
    EXPECT_EQ(RkGetTreeBit(self, 1), RkCombineBitValues(true, false, op));
    RkDeleteBitTree(self);
    RkDeleteBitTree(other);
  }
  EXPECT_EQ(storage->GetPacketCount(), 0);
}

TEST(RemapTest, DoesNotDependOnEvictions) {
  const BitSet members = PacketPages(200);
  const auto map = RkAllocTemporaryDataFile();
  BitSet expected = {0};  // from the members that lie in holes of the map, or beyond it
  for (const int32_t bit : members) {
    if (bit % 7 == 0 || bit > 190 * kBitPageBits) continue;
    const auto word = static_cast<int32_t>(bit * 2654435761u);
    map->SetLong(bit, word);
    Put(expected, word, true);
  }
  int calls = 0;
  const auto result = TemporaryArray(members)->Remap(map, [&calls](uint8_t) {
    if (++calls % 50 == 1) EvictAllPages();
    return false;
  });
  EXPECT_EQ(SetOf(*result), expected);
  EXPECT_EQ(calls, 4 * 200);
}

TEST(RemapTest, TheCallbackMayStopItOrDoAwayWithTheArray) {
  const int32_t packets = RkGetTemporaryPacketStorage(true)->GetPacketCount();
  {
    Ref<IRkDataFile> map = TemporaryArray({10, 11, 12})->ToDataFile();
    Ref<IRkBitArray> bits = TemporaryArray({1, 2, 70000});
    EXPECT_EQ(bits->Remap(map, [](uint8_t) { return true; }), nullptr);
    const auto result = bits->Remap(map, [&](uint8_t) {
      if (bits) bits->Clear();
      bits = nullptr;
      map = nullptr;
      return false;
    });
    EXPECT_THAT(Members(*result), ElementsAre(11, 12));
  }
  EXPECT_EQ(RkGetTemporaryPacketStorage(true)->GetPacketCount(), packets);
}

TEST(BitPageCacheTest, ServesThreadsThatEvictEachOthersPages) {
  const BitSet members = PacketPages(100);
  const auto work = [&members] {
    for (int round = 0; round < 10; ++round) {
      const auto bits = Filled(MakeRef<RkPersistBitArray>(MemoryContainer(), kCreateNew), members);
      bits->Save();
      bits->Storage()->Commit();
      EXPECT_EQ(SetOf(*bits->Clone()->Combine(bits, boAnd)), members);
    }
  };
  const std::jthread first(work), second(work), third(work);
}

TEST(BitPageCacheTest, ArraysOutliveIt) {
  const BitSet members = PacketPages(200);
  {
    const auto bits = TemporaryArray(members);
    RkFreeBitPageCache();
    EXPECT_EQ(SetOf(*bits->Clone()), members);
  }
  RkCreateBitPageCache(kBitPageCacheSlots);
}

}  // namespace
}  // namespace rkdb
