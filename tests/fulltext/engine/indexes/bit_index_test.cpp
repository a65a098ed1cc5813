/*
 * Tests bit indexes, which map a key taken from a field value or a record to the set of record
 * numbers that hold it. Changes go through the base, or straight to the index where a single call
 * is tested, and Holders reads the result back. The lock states are covered too: a locked index
 * journals changes and replays them when made active, and an invalid one is rebuilt from the
 * records. Stored bytes are inspected after a save, as they lag behind the object until then.
 */
#include "fulltext/engine/indexes/bit_index.h"

#include <algorithm>
#include <numeric>

#include "fulltext/engine/indexes/index_fixture.h"
#include "storage/packets/packet_access.h"
#include "support/log_capture.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

FieldValues Integers(const std::vector<int32_t>& numbers) {
  FieldValues values;
  for (const int32_t number : numbers) AppendLE<int32_t>(values.emplace_back(), number);
  return values;
}

// The counted class serves as a field index too.
class QelBitIndexTest : public IndexFixture<TBitIndCtV01> {
 protected:
  void Attach(TBitIndCtV01& linked) override {
    // Here n counts from 1, and false means that there is no such value. For n = 2 the bytes 4 to
    // 7 are copied, which takes a record of at least 8 bytes.
    linked.CountVal = [](TQelObject*, uint8_t, int32_t, uint8_t n, ByteView record,
                         ByteSpan value) {
      if (n * size_t{4} > record.size()) return false;
      CopyBytes(record.subspan((n - 1) * 4, 4), value);
      return true;
    };
  }

  std::vector<int32_t> Holders(int32_t key) {
    const Ref<BitID> found = NewTempBitID();
    index->CombineInto(key, found->Bits(), boOr);
    return Members(*found->Bits());
  }

  void AgreeWithTheRecords() {
    // Values repeat within a record, and some share a set with others.
    const auto change = [&] {
      std::vector<int32_t> numbers(Below(4));
      // About a quarter of the numbers get a random top byte. Only the lower 24 bits choose the
      // set, so 3 and 3 + (1 << 24) = 16777219 both count for key 3.
      for (int32_t& number : numbers) number = Below(5) + (Below(4) == 0 ? Below(256) << 24 : 0);
      base->Put(1 + Below(15) * 5000, Integers(numbers));
    };
    Exercise(40, change, [&] {
      for (int32_t key = 0; key < 5; ++key) {
        std::vector<int32_t> expected;
        for (const auto& [rec, values] : base->records) {
          // Comparing the lowest byte is enough, because the lower 24 bits are never above 4.
          if (std::ranges::any_of(values, [&](const auto& value) { return value[0] == key; })) {
            expected.push_back(rec);
          }
        }
        EXPECT_EQ(Holders(key), expected) << "key " << key;
      }
    });
  }

  // Saves the index first, so calling this also changes what is stored. The header field is the
  // second int32 of the index packet.
  int32_t StoredLockHeader() { return LoadLE<int32_t>(AsBytes(Packet(index->Save())), 4); }
};

TEST_F(QelBitIndexTest, AFieldIndexAgreesWithTheRecords) {
  Link(Make<TBitIndCtV01>(1));
  AgreeWithTheRecords();
}

TEST_F(QelBitIndexTest, ACountedIndexAgreesWithTheRecords) {
  Link(Make<TBitIndCtV01>(130));
  AgreeWithTheRecords();
}

TEST_F(QelBitIndexTest, ReadsValuesByTheirTypeAndRefusesOthers) {
  Link(Make<TBitIndCtV01>(1));
  const ByteView value[] = {AsBytes("\xFE\xFF")};
  // The same two bytes read as 0xFE for a byte field and 0xFFFE for a word field. An integer needs
  // four, so that read runs out of data.
  index->UpdateValues(1, kByteField, {}, value);
  index->UpdateValues(2, kWordField, {}, value);
  EXPECT_THAT(Holders(0xFE), ElementsAre(1));
  EXPECT_THAT(Holders(0xFFFE), ElementsAre(2));
  EXPECT_THROW(index->UpdateValues(3, kIntegerField, {}, value), StreamError);
  EXPECT_EQ(Raised([&] { index->UpdateValues(3, kShortStringField, {}, {}); }),
            "Incorrect field type for TBitIndCtV01 : 6");

  // CountVal receives its position as a uint8_t, so only 255 of the 300 values are indexed, 1001
  // to 1255.
  std::vector<int32_t> many(300);
  std::iota(many.begin(), many.end(), 1001);
  index->UpdateRecord(4, {}, std::as_bytes(std::span(many)));
  EXPECT_TRUE(index->HasKey(1255) && !index->HasKey(1256));
  index->CountVal = nullptr;
  EXPECT_EQ(Raised([&] { index->UpdateRecord(4, {}, {}); }),
            "CountVal not assigned for index TBitIndCtV01");

  index->SetLockState(lsLocked);
  EXPECT_THAT(Raised<AssertionError>([&] { index->UpdateValues(1, kByteField, {}, value); }),
              StartsWith("Invalid call..."));
}

TEST_F(QelBitIndexTest, StoresItsLockStateAndJournal) {
  Link(Make<TBitIndCtV01>(1));
  base->Put(9, Integers({5, 7}));
  EXPECT_EQ(StoredLockHeader(), 0);

  index->SetLockState(lsLocked);
  base->Put(9, Integers({1}));
  base->Put(9, Integers({2}));
  const std::string header = Packet(StoredLockHeader());
  ASSERT_EQ(header.size(), 9);
  EXPECT_EQ(header[0], lsLocked);
  // The journal keeps what record 9 held when the lock began: two entries, 0x15 = 4 * 5 + 1 and
  // 0x1D = 4 * 7 + 1, for the values 5 and 7. The 1 that was put and replaced during the lock
  // leaves no trace.
  EXPECT_EQ(container->NewVirtualFile(LoadLE<int32_t>(AsBytes(header), 1))->ReadAll(),
            FromHex("01000000 09000000 02000000 15000000 1D000000"));
  // 0x80000009 is the one-member form of a set, holding just record 9.
  EXPECT_EQ(header.substr(5), FromHex("09000080"));

  PacketWriter(*container->Storage(), StoredLockHeader()).bytes()[0] = std::byte{4};
  EXPECT_EQ(Raised([&] { Make<TBitIndexV01>(1, index->ID()); }),
            "Incorrect lock header of TBitIndexV01");

  // Without a journal no header packet is needed: the field itself carries a number with the top
  // bit set, and the index packet is the only one left. Asking for lsActive does not bring a
  // dropped index back to the 0 of an active one.
  index->SetLockState(lsDropped);
  index->SetLockState(lsLocked);
  EXPECT_EQ(StoredLockHeader(), static_cast<int32_t>(0x80000001));
  index->SetLockState(lsActive);
  EXPECT_EQ(StoredLockHeader(), static_cast<int32_t>(0x80000002));
  EXPECT_EQ(PacketCount(), 1);
}

TEST_F(QelBitIndexTest, AFailedUnlockLeavesItInvalidAndARebuildStartsAfresh) {
  Link(Make<TBitIndCtV01>(1));
  base->Put(1, Integers({5}));
  base->Put(2, Integers({5}));
  index->SetLockState(lsLocked);
  base->Put(1, Integers({6}));
  index->Save();
  // Taken out without telling the index. Replaying the journal needs the current values of record
  // 1, so the unlock throws.
  base->records.erase(1);
  EXPECT_THROW(index->SetLockState(lsActive), std::out_of_range);
  ReopenIndex();
  EXPECT_EQ(index->LockState(), lsInvalid);

  // The rebuild reads the records instead of the journal, and only record 2 is left there.
  base->SetIndexesLockState(lsActive, {});
  EXPECT_THAT(Holders(5), ElementsAre(2));
  index->Erase();
  EXPECT_EQ(PacketCount(), 0);
}

TEST_F(QelBitIndexTest, ABulkLoadThatIsStoppedOrFailsDropsTheIndex) {
  Link(Make<TBitIndCtV01>(1));
  for (int32_t rec = 1; rec <= 4; ++rec) base->Put(rec, Integers({rec}));
  const auto rebuild = [&](const TPercentCallBack& progress) {
    // Marks the index for rebuilding, even when the run before left it dropped.
    index->SetLockState(lsInvalid);
    base->Reindex(progress);
    return index->LockState();
  };
  const LogCapture log;
  std::vector<int> heard;
  // The comma expression notes the percentage and returns false, which lets the load continue.
  // Returning true stops it.
  EXPECT_EQ(rebuild([&](uint8_t percent) { return heard.push_back(percent), false; }), lsActive);
  EXPECT_THAT(std::vector(heard.end() - 4, heard.end()), ElementsAre(51, 75, 100, 100));

  EXPECT_EQ(rebuild([](uint8_t percent) { return percent == 75; }), lsDropped);
  EXPECT_FALSE(index->HasKey(1));
  EXPECT_THAT(log.Lines(llError), IsEmpty());

  // The exception is caught and logged, whereas the requested stop above logs no error. Both end
  // with a dropped index rather than a half-filled one.
  EXPECT_EQ(rebuild([](uint8_t) -> bool { throw Exception("no luck"); }), lsDropped);
  EXPECT_THAT(log.Lines(llError), ElementsAre(HasSubstr("no luck")));
}

}  // namespace
}  // namespace rkdb
