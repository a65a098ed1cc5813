// A set has one stream form: that of a new array given its bits one by one.
#include <gmock/gmock.h>

#include <random>
#include <utility>

#include "bit_models.h"

namespace rkdb {
namespace {

constexpr int32_t kTopEntryBits = kMaxMidEntries * kBitPageBits;

// A few bits in each of a few pages under three top entries, so that combinations often empty a
// page, a level-1 node or the whole array, and some pages need packets.
BitSet DrawSet(std::mt19937& random) {
  // The last page is the second one under top entry 3. Nothing is drawn under top entry 2, so a
  // set with that page has a gap at the top level.
  constexpr std::array kPages = {0, 1, 255, 256, 3 * kMaxMidEntries + 1};
  BitSet members;
  // Zero to three pages are drawn, so a quarter of the sets are empty. A page may come up twice,
  // and then its bits simply merge.
  for (unsigned pages = random() % 4; pages > 0; --pages) {
    const int32_t page = kPages[random() % kPages.size()];
    for (unsigned bits = 1 + random() % 4; bits > 0; --bits) {
      members.insert(page * kBitPageBits + static_cast<int32_t>(random() % kBitPageBits));
    }
  }
  return members;
}

std::string FreshForm(const BitSet& members) { return TemporaryArray(members)->SaveToString(); }

// Also that the form reads back as the set, and that what reads it streams it the same.
void ExpectFreshForm(RkPersistBitArray& bits, const BitSet& model) {
  // An ASSERT in a helper leaves only the helper, so a caller that must stop at the first
  // difference wraps the call in ASSERT_NO_FATAL_FAILURE.
  const std::string stream = bits.SaveToString();
  ASSERT_EQ(stream, FreshForm(model));
  const auto received = RkAllocTemporaryBitArray();
  received->LoadFromString(stream);
  ASSERT_EQ(SetOf(*received), model);
  ASSERT_EQ(received->SaveToString(), stream);
}

class StreamFormTest : public testing::Test {
 protected:
  struct Modelled {
    Ref<RkPersistBitArray> bits;
    BitSet model;
  };

  Ref<RkPersistBitArray> Open(int32_t id) { return MakeRef<RkPersistBitArray>(storage, id); }

  // A node written by hand, from its entries (ID, count); returns its packet ID.
  template <class Count>
  int32_t StoreNode(const std::vector<std::pair<int32_t, int32_t>>& entries) {
    // The layout is the sum of the counts (4 bytes), the number of entries (2), then for each
    // entry its ID (4) and its count in the width of Count. The mid node {{0x80090007, 2}} becomes
    // 02000000 0100 07000980 0200, 12 bytes.
    std::string packet;
    int32_t total = 0;
    for (const auto& entry : entries) total += entry.second;
    AppendLE<int32_t>(packet, total);
    AppendLE<uint16_t>(packet, static_cast<uint16_t>(entries.size()));
    for (const auto& [id, count] : entries) {
      AppendLE<int32_t>(packet, id);
      AppendLE<Count>(packet, static_cast<Count>(count));
    }
    return storage->AddPacket(AsBytes(packet));
  }
  int32_t StoreTopNode(const std::vector<std::pair<int32_t, int32_t>>& entries) {
    return StoreNode<int32_t>(entries);
  }
  int32_t StoreMidNode(const std::vector<std::pair<int32_t, int32_t>>& entries) {
    return StoreNode<uint16_t>(entries);
  }

  const Ref<IRkPacketStorage> storage = MemoryContainer();
};

TEST_F(StreamFormTest, NodesThatACombinationEmptiedLeaveNoTrace) {
  const int32_t far = 3 * kTopEntryBits;
  // The two bits lie on neighbouring pages under the same top entry, so the AND has to go down
  // into that entry before it finds nothing in common.
  const auto empty = TemporaryArray({far})->Combine(TemporaryArray({far + kBitPageBits}), boAnd);
  const auto gathered = RkAllocTemporaryBitArray();
  gathered->Combine(empty, boOr);
  EXPECT_EQ(gathered->SaveToString(), FromHex("0000"));

  const auto bits = TemporaryArray({7, 9});
  const std::string form = bits->SaveToString();
  // The four bytes 07000980 are the ID 0x80090007 in little-endian order, which carries the bits 7
  // and 9 in itself, and 0200 is their count.
  EXPECT_EQ(form, FromHex("0100 0100 0000 07000980 0200"));
  bits->Combine(empty, boOr);
  EXPECT_EQ(bits->SaveToString(), form);
}

TEST_F(StreamFormTest, DoesNotDependOnTheRoadThatMadeTheSet) {
  std::mt19937 random(11);
  std::array<Modelled, 3> arrays;
  for (Modelled& each : arrays) {
    each.model = DrawSet(random);
    each.bits = Filled(Open(0), each.model);
  }
  for (int step = 0; step < Setting("RKDB_STREAM_FORM_STEPS", 3000); ++step) {
    SCOPED_TRACE(step);
    Modelled& target = arrays[random() % arrays.size()];
    // This copies the model but shares the array. When source and target are the same element,
    // Combine gets one array as both operands, and the cases that replace the target still find
    // the old array and model here.
    const Modelled source = arrays[random() % arrays.size()];  // may be the target
    const auto op = static_cast<RkBitOp>(random() % 6);
    switch (random() % 8) {
      case 0:
        target.bits->Combine(source.bits, op);
        target.model = Combined(target.model, source.model, op);
        break;
      case 1:
        target = {Open(0), Combined({}, source.model, op)};
        target.bits->Combine(source.bits, op);
        break;
      case 2:
        // The array starts with unrelated bits that boCopy must replace completely. From here on
        // the target may live in the temporary storage instead of the fixture's.
        target = {TemporaryArray(DrawSet(random)), {}};
        target.bits->Combine(source.bits, boCopy);
        target.model = source.model;
        break;
      case 3:
        target = {Open(source.bits->StoreInstanceTo(storage)), source.model};
        break;
      case 4:
        target.bits->LoadFromString(source.bits->SaveToString());
        target.model = source.model;
        break;
      case 5:
        // Save has to run on the array's own storage, since an earlier step may have put it in the
        // temporary one. The old object lives until the new one has been loaded from the returned
        // ID.
        target.bits = MakeRef<RkPersistBitArray>(target.bits->Storage(), target.bits->Save());
        break;
      case 6:
        for (unsigned pops = random() % 4; pops > 0; --pops) {
          int32_t bit = 0;
          // On an empty array PopFirst must change nothing, just as the model is left alone then.
          target.bits->PopFirst(bit);
          if (!target.model.empty()) target.model.erase(target.model.begin());
        }
        break;
      default:
        if (random() % 4 == 0) {
          target.bits->Clear();
          target.model.clear();
        }
        for (const int32_t bit : DrawSet(random)) {
          const bool value = random() % 2;
          target.bits->SetBit(bit, value);
          Put(target.model, bit, value);
        }
    }
    if (random() % 16 == 0) EvictAllPages();
    // The check streams the array itself. Leaving it out in about half of the steps lets several
    // changes build up on an array that was not streamed in between.
    if (random() % 2) {
      ASSERT_NO_FATAL_FAILURE(ExpectFreshForm(*target.bits, target.model));
    }
  }
  for (const Modelled& each : arrays) ExpectFreshForm(*each.bits, each.model);
}

TEST_F(StreamFormTest, StoredEntriesWithoutBitsAreLeftOut) {
  // The low 16 bits hold 7, the bits above them hold 9, and the top bit is set. No packet of bits
  // is needed for this page.
  const std::pair<int32_t, int32_t> seven_and_nine = {static_cast<RkBitsID>(0x80090007), 2};
  const int32_t node = StoreMidNode({seven_and_nine});
  // This node exists as a packet although its total is 0, unlike the entries with ID 0 below,
  // which point to nothing.
  const int32_t empty_node = StoreMidNode({{kEmptyBitsID, 0}});
  // An entry's position decides which bits it stands for. Empty entries at the end can go without
  // a trace, but in the last case the empty first entry moves 7 and 9 up by kTopEntryBits.
  const struct {
    const char* shape;
    int32_t root;
    BitSet members;
  } cases[] = {
      {"an empty top entry behind the last", StoreTopNode({{node, 2}, {0, 0}}), {7, 9}},
      {"an empty page behind the last",
       StoreTopNode({{StoreMidNode({seven_and_nine, {0, 0}}), 2}}),
       {7, 9}},
      {"a level-1 node with no bits last", StoreTopNode({{node, 2}, {empty_node, 0}}), {7, 9}},
      {"a level-1 node with no bits first",
       StoreTopNode({{empty_node, 0}, {node, 2}}),
       {kTopEntryBits + 7, kTopEntryBits + 9}},
  };
  for (const auto& stored : cases) {
    SCOPED_TRACE(stored.shape);
    const auto bits = Open(stored.root);
    EXPECT_EQ(SetOf(*bits), stored.members);
    ExpectFreshForm(*bits, stored.members);
  }
}

}  // namespace
}  // namespace rkdb
