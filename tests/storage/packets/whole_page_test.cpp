// Changes made through the ID of a whole page, which may name a page that holds records by now, in
// both formats that keep fill maps.

#include <gmock/gmock.h>

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fulltext/engine/container/packet_container.h"
#include "storage/factories.h"
#include "storage/packets/packet_access.h"
#include "storage/packets/packet_id.h"
#include "support/expectations.h"

namespace rkdb {
namespace {

using Packets = std::map<int32_t, std::string>;

const std::string kWholePage(kPageSize, 'w');

// A format, and where the fill-map entry of a data page lies among its pages.
struct PagedFormat {
  std::string_view name;
  Ref<IRkPacketStorage> (*open)(const Ref<IRkPageStorage>& pages);  // formats an empty storage
  int32_t first_fill_map;                                           // the page that holds it
  size_t (*entry_offset)(int32_t page);                             // in that fill map
};

const PagedFormat kFormats[] = {
    {"Plain",
     [](const Ref<IRkPageStorage>& pages) {
       return pages->GetPageCount() == 0 ? RkCreatePacketStorage(pages, false, "")
                                         : RkOpenPacketStorage(pages);
     },
     1, [](int32_t page) -> size_t { return 2 * page; }},
    {"Older",
     [](const Ref<IRkPageStorage>& pages) -> Ref<IRkPacketStorage> {
       return MakeRef<TPacketContainerV01>(pages);
     },
     0, [](int32_t page) -> size_t { return 8 * page + 4; }},
};

void PrintTo(const PagedFormat& format, std::ostream* out) { *out << format.name; }

int32_t Add(IRkPacketStorage& storage, const std::string& content) {
  return storage.AddPacket(AsBytes(content));
}

void ExpectHolds(IRkPacketStorage& storage, const Packets& packets) {
  for (const auto& [id, content] : packets) {
    ASSERT_TRUE(RkReadPacketString(storage, id) == content) << "packet " << id;
  }
}

// What each change of `page` through a whole-page ID raises, for each whole-page size in turn: a
// deletion, a write at the ID's own size and at another, and a hold for writing. A write that
// raises must leave the ID as it was.
std::vector<std::string> ChangesThroughWholePageIDs(IRkPacketStorage& storage, int32_t page) {
  std::vector<std::string> raised;
  for (int32_t slot = kFirstWholePageSlot; slot < kInvalidSlot; ++slot) {
    const int32_t whole = MakePacketID(page, slot);
    raised.push_back(Raised([&] { storage.DeletePacket(whole); }));
    for (const int32_t size : {WholePageSizeOf(slot), 10}) {
      int32_t id = whole;
      raised.push_back(Raised([&] { storage.UpdatePacket(id, AsBytes(std::string(size, 'w'))); }));
      if (id != whole) raised.back() += ", and the ID changed";
    }
    raised.push_back(Raised([&] { storage.GetPacket(whole, true); }));
  }
  return raised;
}

// The page as a whole-page ID reads it.
std::string PageBytes(IRkPacketStorage& storage, int32_t page) {
  return RkReadPacketString(storage, MakePacketID(page, WholePageSlotFor(kPageSize)));
}

class WholePageTest : public testing::TestWithParam<PagedFormat> {
 protected:
  void Reopen() {
    storage = nullptr;
    storage = GetParam().open(pages);
  }

  const Ref<IRkPageStorage> pages = RkCreateMemPageStorage(kPageSize);
  Ref<IRkPacketStorage> storage = GetParam().open(pages);
};

INSTANTIATE_TEST_SUITE_P(, WholePageTest, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Records that take every slot give the page the fill-map entry of a whole page. The page held a
// whole packet before, written through its ID, so that this open has taken it for whole once.
TEST_P(WholePageTest, AWholePageIDOnAPageWithoutAFreeSlotChangesNothing) {
  const int32_t whole = Add(*storage, kWholePage);
  const int32_t page = PageOfPacket(whole);
  PacketWriter(*storage, whole).bytes()[0] = std::byte{'W'};
  storage->DeletePacket(whole);
  Packets packets;
  for (int32_t n = 0; n < kRecordSlots; ++n) {
    const std::string tiny(1, static_cast<char>(n));
    const int32_t id = Add(*storage, tiny);
    ASSERT_EQ(PageOfPacket(id), page);
    packets[id] = tiny;
  }
  const int32_t next = Add(*storage, "next");
  ASSERT_NE(PageOfPacket(next), page);
  packets[next] = "next";

  const std::string records = PageBytes(*storage, page);
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    EXPECT_THAT(ChangesThroughWholePageIDs(*storage, page), testing::Each("Invalid packet ID"));
    EXPECT_TRUE(PageBytes(*storage, page) == records);
    ExpectHolds(*storage, packets);
    // A file that holds 8192 for such a page still reads, and is still placed in, as it should.
    Reopen();
    packets[Add(*storage, "more")] = "more";
  }

  // A whole page may hold what reads as records, as long as they leave a slot free.
  std::string almost = records;
  almost[8136] = '\0';
  int32_t other = Add(*storage, almost);
  storage->UpdatePacket(other, AsBytes(almost));
  PacketWriter(*storage, other).bytes()[1] = std::byte{1};
  storage->DeletePacket(other);
  ExpectHolds(*storage, packets);
}

// Where a fill map is read anyway: as the first packet is placed, and at a whole page's ID.
TEST_P(WholePageTest, AFillMapEntryAboveAPageRaisesWhereItIsRead) {
  const std::string damaged = "PacketStorage: damaged fill map";
  const int32_t whole = Add(*storage, kWholePage);
  const Packets packets{{whole, kWholePage}, {Add(*storage, "record"), "record"}};
  const size_t entry = GetParam().entry_offset(PageOfPacket(whole));
  for (const uint16_t used : {8193, 0xFFFF}) {
    StoreLE<uint16_t>(pages->LockPage(GetParam().first_fill_map, true), entry, used);
    pages->UnLockPage(GetParam().first_fill_map);
    Reopen();
    EXPECT_EQ(Raised([&] { Add(*storage, "new"); }), damaged);
    EXPECT_THAT(ChangesThroughWholePageIDs(*storage, PageOfPacket(whole)), testing::Each(damaged));
    ExpectHolds(*storage, packets);
    EXPECT_EQ(LoadLE<uint16_t>(pages->LockPage(GetParam().first_fill_map, false), entry), used);
    pages->UnLockPage(GetParam().first_fill_map);
  }
}

}  // namespace
}  // namespace rkdb
