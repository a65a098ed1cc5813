/*
 * Checks a packet container from outside and down to its bytes. ContainerModel predicts the ID and
 * content of packets, and ChangeAtRandom applies the same change to the container first and then
 * to the model, so after a raised error the two still agree. The parameterized tests run this on
 * files of several kinds, through reopening, crashes, full disks and abandoned changes. Others let
 * page operations fail one after another. The byte tests pin the layout of the start page, fill
 * map and records and forge damaged ones, and the last tests fill an index cache and a whole
 * container.
 */
#include <gmock/gmock.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "frame/conversions.h"
#include "storage/packets/packet_access.h"
#include "storage/packets/plain_container.h"
#include "storage/packets/record_index.h"
#include "storage/pages/signed_header.h"
#include "support/container_fixture.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"

namespace rkdb {
namespace {

using Packets = std::map<int32_t, std::string>;

const std::string kWholePage(kPageSize, 'w');

int32_t Add(IRkPacketStorage& storage, const std::string& content) {
  return storage.AddPacket(AsBytes(content));
}

void ExpectHolds(IRkPacketStorage& storage, const Packets& packets) {
  // The loop would not notice a packet that should be gone; the count does.
  EXPECT_EQ(storage.GetPacketCount(), Count32(packets));
  for (const auto& [id, content] : packets) {
    ASSERT_TRUE(RkReadPacketString(storage, id) == content) << "packet " << id;
  }
}

// First fit and lowest slot, the slow and obvious way.
class ContainerModel {
 public:
  // An ID is page * 2048 + slot. Page numbers divisible by 1024 are passed over because fill maps
  // lie there.
  int32_t Add(const std::string& content) {
    int32_t page = 1;
    while (page % 1024 == 0 || used_[page] + Need(content) > 8192) ++page;
    // Contents of 8189 to 8192 bytes have a page to themselves, and their slot tells the size:
    // 8189 gives 2043 and 8192 gives 2046. Smaller ones take the lowest free slot from 1 up,
    // without multiples of 256, whose low byte would be the 0 that ends the records of a page.
    int32_t id = page * 2048 + (content.size() > 8188 ? Count32(content) - 8189 + 2043 : 1);
    while (id % 256 == 0 || packets.contains(id)) ++id;
    used_[page] += Need(content);
    packets[id] = content;
    return id;
  }

  void Delete(int32_t id) {
    used_[id / 2048] -= Need(packets.at(id));
    packets.erase(id);
  }

  int32_t Update(int32_t id, const std::string& content) {
    // A packet of unchanged size keeps its ID. Otherwise it is deleted first, so its own room and
    // slot count as free when the new place is sought.
    if (packets.at(id).size() == content.size()) {
      packets[id] = content;
      return id;
    }
    Delete(id);
    return Add(content);
  }

  Packets packets;

 private:
  // A record has a header of 3 bytes. From 8189 bytes on the content takes the whole page, hence
  // the cap at 8192.
  static int32_t Need(const std::string& content) { return std::min(Count32(content) + 3, 8192); }

  std::vector<int32_t> used_ = std::vector<int32_t>(4096);
};

std::string RandomContent(std::mt19937& random) {
  // The sizes start at 2, so a record takes at least 5 bytes and at most 1638 fit on a page, fewer
  // than its 2035 slots. The model can therefore ignore that slots run out. The last choice, 8186
  // to 8192, straddles the border between records and whole pages.
  const size_t sizes[] = {2 + random() % 6, 2 + random() % 200, 2 + random() % 200,
                          2 + random() % 8000, 8186 + random() % 7};
  std::string content(sizes[random() % std::size(sizes)], static_cast<char>(random()));
  content.back() = static_cast<char>(random());
  return content;
}

// The model changes only when the container has not raised.
void ChangeAtRandom(IRkPacketStorage& storage, ContainerModel& model, std::mt19937& random) {
  std::string content = RandomContent(random);
  // Five of eight draws add a packet, so the container tends to grow; 5 deletes, 6 updates at the
  // same size and 7 at a new one.
  const auto choice = random() % 8;
  if (choice < 5 || model.packets.empty()) {
    const int32_t id = Add(storage, content);
    ASSERT_EQ(id, model.Add(content));
    return;
  }
  const int32_t old_id = std::next(model.packets.begin(), random() % model.packets.size())->first;
  if (choice == 5) {
    storage.DeletePacket(old_id);
    return model.Delete(old_id);
  }
  if (choice == 6) content.resize(model.packets[old_id].size());
  int32_t id = old_id;
  // UpdatePacket takes the ID by reference and may change it, so old_id keeps the key that the
  // model still has.
  storage.UpdatePacket(id, AsBytes(content));
  ASSERT_EQ(id, model.Update(old_id, content));
}

class ContainerTest : public ContainerFixture {
 protected:
  ContainerModel model;
  std::mt19937 random{1};
};

INSTANTIATE_TEST_SUITE_P(, ContainerTest, AllContainerKinds(), ContainerKindName);

TEST_P(ContainerTest, PlacesPacketsLikeTheModelThroughCommitsAndReopens) {
  // Stop short of the end of the first group, so that the changes go on in both.
  for (int page = 0; page < 1000; ++page)
    ASSERT_EQ(Add(*storage, kWholePage), model.Add(kWholePage));
  for (int step = 1; step <= 3000; ++step) {
    ASSERT_NO_FATAL_FAILURE(ChangeAtRandom(*storage, model, random)) << "step " << step;
    if (step % 40 == 0) storage->Commit();
    if (step % 1000 == 0) ExpectHolds(*storage, model.packets);
    // Step 700 comes 20 steps after the last commit, so closing the container has to commit what
    // is left.
    if (step % 700 == 0) Reopen();
  }
  // This makes sure that the run has reached the second group of pages, beyond the fill map at
  // 1024.
  EXPECT_GT(model.packets.rbegin()->first / 2048, 1030);
  Reopen(omReadOnly);
  ExpectHolds(*storage, model.packets);
}

TEST_P(ContainerTest, ACrashFindsTheLastCommitOrAPlainFileThatSaysSo) {
  int32_t id = Add(*storage, "one");
  storage->SetRoot(255, id);
  storage->Commit();
  storage->UpdatePacket(id, AsBytes("two"));
  storage->Commit();
  // The root already has this value. A plain container must not count that as a change, or the
  // file could not be opened below.
  storage->SetRoot(255, id);
  EXPECT_EQ(OpenAfterCrash()->GetRoot(255), id);
  ExpectHolds(*OpenAfterCrash(), {{id, "two"}});

  // From here on there are uncommitted changes: a safe container goes back to "two", and a plain
  // one is refused.
  storage->DeletePacket(id);
  for (int page = 0; page < 20; ++page) Add(*storage, kWholePage);
  if (GetParam().safe) {
    ExpectHolds(*OpenAfterCrash(), {{id, "two"}});
  } else {
    EXPECT_EQ(Raised([&] { OpenAfterCrash(); }), "Invalid StartPage CRC");
  }
}

TEST_P(ContainerTest, AChangeInPlaceMayGrowTheFileWhileAnotherPacketIsHeld) {
  const int32_t first = Add(*storage, "first");
  const int32_t second = Add(*storage, "second");
  Reopen();
  {
    // Both packets are small and share a page, so the reader's bytes must stay as they are while
    // the writer changes that page.
    const PacketReader reader(*storage, first);
    const PacketWriter writer(*storage, second);
    CopyBytes(AsBytes("SECOND"), writer.bytes());
    EXPECT_EQ(reader.chars(), "first");
  }
  Reopen();
  ExpectHolds(*storage, {{first, "first"}, {second, "SECOND"}});
}

TEST_P(ContainerTest, AFullDiskLosesNothing) {
  Reopen();
  int failures = 0;
  for (int32_t pages = 0; pages < 30; ++pages) {
    // The limit rises by one page per round and holds until the end of the loop body, so the check
    // after the steps also runs under it.
    const FileSizeLimit limit(pages * kPageSize);
    for (int step = 0; step < 20; ++step) {
      try {
        ASSERT_NO_FATAL_FAILURE(ChangeAtRandom(*storage, model, random));
        if (step % 5 == 0) storage->Commit();
      } catch (const Exception&) {
        ++failures;
      }
    }
    ExpectHolds(*storage, model.packets);
  }
  EXPECT_GT(failures, 30);
  // An exception of the full disk counts as one fault, and a failed commit does too.
  EXPECT_EQ(storage->GetFaultCount(), failures);
  Reopen();
  ExpectHolds(*storage, model.packets);
}

// A file whose pages cannot all be written back: a commit that fails does not leave them behind a
// start page that says they are whole, neither then nor as the container closes.
TEST_P(ContainerTest, ACommitThatCannotWriteEveryPageIsNotTakenForDone) {
  Packets before;
  for (int page = 0; page < 4; ++page) before[Add(*storage, kWholePage)] = kWholePage;
  Reopen();
  Packets after = before;
  bool committed = false;
  {
    const FileSizeLimit limit(3 * kPageSize);
    for (auto& [id, content] : after) {
      // The map's key is const, and UpdatePacket wants an ID it can change.
      int32_t same_id = id;
      const std::string changed(kPageSize, 'x');
      if (Raised([&] { storage->UpdatePacket(same_id, AsBytes(changed)); }) == kNothingRaised) {
        content = changed;
      }
    }
    Raised([&] { storage->DeletePacket(0); });  // opens the start page, where there is room
    committed = Raised([&] { storage->Commit(); }) == kNothingRaised;
    // Closing happens while the limit still holds, so it cannot write the remaining pages either.
    storage = nullptr;
  }
  const std::string failure = Raised([&] { Reopen(); });
  if (!committed && !GetParam().safe) {
    EXPECT_EQ(failure, "Invalid StartPage CRC");
  } else {
    ASSERT_EQ(failure, kNothingRaised);
    // The content is whole in both cases: the changes that were accepted if the commit went
    // through, otherwise the state before them.
    ExpectHolds(*storage, committed ? after : before);
  }
}

TEST_P(ContainerTest, RefusalsChangeNothingAndAreNoFaults) {
  const Packets packets{{Add(*storage, "kept"), "kept"}};
  int32_t id = packets.begin()->first;
  ByteSpan room;
  EXPECT_EQ(Raised([&] { storage->AllocPacket(-1, room); }), "Invalid packet size: -1");
  EXPECT_EQ(Raised([&] { storage->UpdatePacket(id, AsBytes(kWholePage + "!")); }),
            "Invalid packet size: 8193");
  EXPECT_EQ(storage->GetFaultCount(), 0);

  Reopen(omReadOnly);
  // ID 0 names no packet, but the check for read-only comes first and decides the message.
  EXPECT_EQ(Raised([&] { storage->DeletePacket(0); }), "PacketStorage is ReadOnly");
  EXPECT_EQ(Raised([&] { storage->SetRoot(1, 1); }), "PacketStorage is ReadOnly");
  // "lost" is as long as "kept", so the update is made in place and it is the page storage that
  // refuses it.
  EXPECT_EQ(Raised([&] { storage->UpdatePacket(id, AsBytes("lost")); }),
            "PageStorage is read-only");
  storage->Commit();
  EXPECT_EQ(storage->GetFaultCount(), 0);
  ExpectHolds(*storage, packets);
}

// A plain one has no earlier state to go back to, and commits them when asked.
TEST_P(ContainerTest, OnlyASafeContainerGivesUpAbandonedChanges) {
  Packets packets{{Add(*storage, "old"), "old"}};
  storage->Commit();
  const int32_t id = Add(*storage, "new");
  storage->Abandon();
  if (GetParam().safe) {
    EXPECT_THROW(storage->Commit(), Exception);
    EXPECT_THROW(storage->GetPageStorage()->Flush(), Exception);
  } else {
    storage->Commit();
    packets[id] = "new";
  }
  Reopen();
  ExpectHolds(*storage, packets);
}

// Closed without that commit, a plain one leaves the file as a crash would.
TEST_P(ContainerTest, NoKindCommitsAbandonedChangesAsItCloses) {
  const Packets packets{{Add(*storage, "old"), "old"}};
  storage->Commit();
  Add(*storage, "new");
  storage->Abandon();
  const std::string failure = Raised([&] { Reopen(); });
  if (GetParam().safe) {
    ASSERT_EQ(failure, kNothingRaised);
    ExpectHolds(*storage, packets);
  } else {
    EXPECT_EQ(failure, "Invalid StartPage CRC");
  }
}

TEST_P(ContainerTest, AFailedOpenLeavesTheFileAsItWas) {
  storage = nullptr;
  std::string file = ReadWholeFile(path) + kWholePage + "tail";
  // The changed byte lies in the start page, which is the second page of a safe container's file.
  // Opening a good file cuts off surplus pages, so the checksum must be tested before anything is
  // cut.
  file[(GetParam().safe ? kPageSize : 0) + 100] = '!';
  WriteWholeFile(path, file);
  EXPECT_EQ(Raised([&] { Reopen(); }), "Invalid StartPage CRC");
  EXPECT_TRUE(ReadWholeFile(path) == file);
}

TEST(FailingContainerTest, EachChangeIsAllOrNothingWhicheverStepFails) {
  for (const bool safe : {false, true}) {
    for (int64_t n = 0, failed = true; failed; ++n) {
      const auto pages = MakeRef<FailingPageStorage>();
      Ref<IRkPacketStorage> storage = RkCreatePacketStorage(pages, safe, "");
      ContainerModel model;
      std::mt19937 random(2);
      // The failure is set after the container exists, so n counts the operations of the changes
      // and of the closing.
      pages->FailAt(n);
      uint64_t raised = 0;
      for (int step = 1; step <= 30; ++step) {
        raised += Raised([&] {
                    ChangeAtRandom(*storage, model, random);
                    if (step % 6 == 0) storage->Commit();
                  }) == FailingPageStorage::kMessage;
      }
      failed = pages->Heal();
      // A round meets its failure once or not at all, and a failure that was met must have been
      // raised to the caller.
      ASSERT_EQ(raised, failed);
      EXPECT_EQ(storage->GetFaultCount(), raised);
      // Closing commits the rest, so the reopened container has to match the model completely.
      storage = nullptr;
      ExpectHolds(*RkOpenPacketStorage(pages), model.packets);
      ASSERT_FALSE(HasFailure()) << "step " << n << (safe ? ", safe" : ", plain");
    }
  }
}

TEST(FailingContainerTest, ASafeContainerWhoseLastCommitFailsStillOpens) {
  for (int64_t n = 0, failed = true; failed; ++n) {
    const auto pages = MakeRef<FailingPageStorage>();
    Ref<IRkPacketStorage> storage = RkCreatePacketStorage(pages, true, "");
    storage->SetRoot(1, Add(*storage, "packet"));
    const LogCapture log;
    pages->FailAt(n);
    storage = nullptr;
    failed = pages->Heal();
    // Here the commit runs as the container closes, where the error is not raised but logged,
    // once.
    EXPECT_EQ(log.Lines(llError).size(), failed);
    storage = RkOpenPacketStorage(pages);
    // The packet and the root that names it must be there together or not at all.
    EXPECT_EQ(storage->GetPacketCount(), storage->GetRoot(1) != 0) << "step " << n;
  }
}

class ContainerBytesTest : public testing::Test {
 protected:
  ByteSpan Page(int32_t index) { return pages->LockPage(index, true); }
  std::string_view Chars(int32_t index, size_t offset, size_t count) {
    return AsChars(Page(index).subspan(offset, count));
  }

  std::string Reopen() {
    // The old container is closed first. If opening raises, storage stays null.
    storage = nullptr;
    return Raised([&] { storage = RkOpenPacketStorage(pages); });
  }

  void ForgeStartPage(size_t offset, int32_t value) {
    StoreLE<int32_t>(Page(0), offset, value);
    // With a new checksum over the first 2385 bytes the forged value gets past the CRC, so the
    // check behind it is reached. The last 1024 of those bytes are the 256 roots.
    StoreChecksum(Page(0).first(2385));
  }

  const Ref<IRkPageStorage> pages = RkCreateMemPageStorage(kPageSize);
  Ref<IRkPacketStorage> storage = RkCreatePacketStorage(pages, false, std::string(2000, 'd'));
};

TEST_F(ContainerBytesTest, StartPageFillMapAndRecords) {
  EXPECT_EQ(Add(*storage, "a"), 2049);
  EXPECT_EQ(Add(*storage, "bb"), 2050);
  ByteSpan room;
  EXPECT_EQ(storage->AllocPacket(3, room), 2051);
  CopyBytes(AsBytes("ccc"), room);
  storage->ReleasePacket(2051);
  // 8189 bytes fill page 2 as a whole, slot 2043, while the 8188 bytes below still make a record
  // with a header in slot 1 of page 3.
  EXPECT_EQ(Add(*storage, std::string(8189, 'w')), 2 * 2048 + 2043);
  EXPECT_EQ(Add(*storage, std::string(8188, 'r')), 3 * 2048 + 1);
  storage->DeletePacket(2050);
  storage->SetRoot(1, 0x01020304);
  // This byte is 1 while there are uncommitted changes and 0 after the commit.
  EXPECT_EQ(Chars(0, 1360, 1), FromHex("01"));
  storage->Commit();

  EXPECT_EQ(Chars(0, 0, 38), "{C914F03C-32E8-4369-BD58-ED1AA21C6C3C}");
  // The description of 2000 characters is cut to 1024.
  EXPECT_EQ(Chars(0, 54, 1282), "\r\n" + std::string(1024, 'd') + std::string(256, '\xFF'));
  // Five pages are the start page, the fill map and three data pages. Four packets are left after
  // the deletion.
  EXPECT_EQ(Chars(0, 1336, 8), FromHex("05000000 04000000"));
  EXPECT_EQ(Chars(0, 1360, 9), FromHex("00 00000000 04030201"));
  // The fill map has two bytes per page, starting with its own: page 1 uses 0x0A = 4 + 6 bytes,
  // page 2 is full with 0x2000 = 8192, and page 3 uses 0x1FFF = 8191.
  EXPECT_EQ(Chars(1, 0, 8), FromHex("0000 0A00 0020 FF1F"));
  // A record is the low byte of its slot, a 2-byte size and the content. Packet 3 has moved up
  // into the room of the deleted packet 2, and a 0 ends the list.
  EXPECT_EQ(Chars(2, 0, 11), FromHex("01 0100 61  03 0300 636363  00"));
  EXPECT_EQ(Chars(4, 0, 3), FromHex("01 FC1F"));
  EXPECT_EQ(Chars(4, 8190, 2), FromHex("72 00"));
}

TEST_F(ContainerBytesTest, APageWithoutAFreeSlotCountsAsFull) {
  for (int32_t slot = 1; slot <= 2042; ++slot) {
    if (slot % 256 != 0) {
      ASSERT_EQ(Add(*storage, "x"), 2048 + slot);
    }
  }
  // Slot 2042 = 7 * 256 + 250 is stored as the byte FA and a 7 in the top three bits of the size
  // field: 0xE001 is slot part 7 and size 1.
  EXPECT_EQ(Chars(2, 8136, 5), FromHex("FA 01E0 78 00"));
  // 2035 records of 4 bytes take 8140, so 52 bytes are still free on page 1, but no slot.
  EXPECT_EQ(Add(*storage, "y"), 2 * 2048 + 1);
  int32_t id = 2048 + 1000;
  // The longer content needs a new place. Deleting the old record frees slot 1000, which is then
  // the one free slot of the page.
  storage->UpdatePacket(id, AsBytes("zz"));
  EXPECT_EQ(id, 2048 + 1000);
}

TEST_F(ContainerBytesTest, IDsThatNameNoPacketHarmNoOther) {
  const Packets packets{{Add(*storage, "kept"), "kept"}};
  // In order these are a free slot on a page of records, a whole-page slot on such a page, a
  // number that is no slot, the fill map's own page, and a page past the end. Page 9 has the index
  // 10 because the start page comes first.
  const std::pair<int32_t, std::string> cases[] = {
      {2048 + 2, "plDelPacket: size = 0"},
      {2048 + 2046, "Invalid packet ID"},
      {2048 + 2047, "Invalid packet ID"},
      {2046, "Invalid packet ID"},
      {9 * 2048 + 1, "RkPageStorageMem.GetPage: page index (10) out of range"}};
  for (auto refused : cases) {
    EXPECT_EQ(Raised([&] { storage->DeletePacket(refused.first); }), refused.second);
    EXPECT_EQ(Raised([&] { storage->UpdatePacket(refused.first, AsBytes("x")); }), refused.second);
  }
  EXPECT_EQ(Raised([&] { storage->GetPacket(2048 + 2047, false); }), "Invalid packet ID");
  // A whole-page ID on a page of records, written over at its own size.
  const std::string whole(kPageSize, 'w');
  int32_t stale = 2048 + WholePageSlotFor(kPageSize);
  EXPECT_EQ(Raised([&] { storage->UpdatePacket(stale, AsBytes(whole)); }), "Invalid packet ID");
  EXPECT_EQ(Raised([&] { storage->GetPacket(stale, true); }), "Invalid packet ID");
  EXPECT_EQ(Raised([&] { storage->GetPacket(9 * 2048 + 2046, true); }), "Invalid packet ID");
  EXPECT_EQ(RkGetPacketSize(*storage, 2048 + 2), 0);
  EXPECT_EQ(RkGetPacketSize(*storage, 0), 0);
  ExpectHolds(*storage, packets);
}

TEST_F(ContainerBytesTest, DamagedPagesGiveErrors) {
  const std::string damaged = "PacketStorage: damaged record page";
  Add(*storage, "first");
  // The last byte normally reads as the end of the records. With a 1 there, a record that ends
  // just before it seems to be followed by another.
  Page(2).back() = std::byte{1};
  // A first record that runs off the page, and one that leaves no room for the next one's header.
  for (const uint16_t size : {8190, 8188}) {
    Reopen();
    // With 8190 the content would end at 3 + 8190 = 8193, past the page. With 8188 it ends at
    // 8191, and the one byte left cannot hold a header of 3.
    StoreLE<uint16_t>(Page(2), 1, size);
    EXPECT_EQ(Raised([&] { storage->GetPacket(2050, false); }), damaged);
    EXPECT_EQ(Raised([&] { storage->DeletePacket(2049); }), damaged);
    EXPECT_EQ(Raised([&] { Add(*storage, "second"); }), damaged);
  }
  // The fill map still says that 8 bytes are in use.
  Page(2).back() = std::byte{0};
  // Now the page reads as one record of 8191 bytes, so the 9 bytes that "second" needs do not fit,
  // although the fill map promised room.
  EXPECT_EQ(Raised([&] { Add(*storage, "second"); }), "plAddPacketPtr: size violation");
}

TEST_F(ContainerBytesTest, OpeningChecksTheStartPageAndDropsUncommittedPages) {
  pages->SetPageCount(3);
  const LogCapture log;
  Reopen();
  EXPECT_EQ(pages->GetPageCount(), 1);
  EXPECT_THAT(log.Lines(llDebug),
              testing::Contains("PacketStorage: invalid page count, 3 but not 1"));
  EXPECT_EQ(Raised([&] { RkCreatePacketStorage(pages, false, ""); }), "PageStorage is not empty");

  ForgeStartPage(1340, -1);
  EXPECT_EQ(Reopen(), "PacketStorage: invalid packet count");
  for (const int32_t count : {-1, 0, 2}) {
    // The packet count of -1 from above is still in the page, so this also shows that the page
    // count is checked first. A count of 2 is refused because just one page exists.
    ForgeStartPage(1336, count);
    EXPECT_EQ(Reopen(), "PacketStorage: invalid page count");
  }
  ForgeStartPage(0, 0);
  EXPECT_EQ(Reopen(), "Cannot detect type of the storage: invalid header");
  pages->SetPageCount(0);
  EXPECT_EQ(Reopen(), "Cannot detect type of the storage: the storage is empty");
  EXPECT_EQ(Raised([] { RkPacketStorageCont_01::Open(RkCreateMemPageStorage(4096)); }),
            "invalid PageStorage page size: 4096");
}

// Keeps the start page and the fill maps of a container, and lets all data pages share one block.
class HollowPageStorage final : public Implements<IRkPageStorage> {
 public:
  int32_t GetPageSize() override { return kPageSize; }
  bool GetReadOnly() override { return false; }
  int32_t GetPageCount() override { return count_; }
  void SetPageCount(int32_t count) override { count_ = count; }
  ByteSpan LockPage(int32_t index, bool /*for_write*/) override {
    // Data pages all map to the key -1 and overwrite each other, so packet contents mean nothing
    // here; what stays correct is the bookkeeping. A block starts as zeros when it is first asked
    // for.
    return blocks_[index == 0 || index % 1024 == 1 ? index : -1];
  }
  void UnLockPage(int32_t /*index*/) override {}
  void Flush() override {}
  void SetOption(int32_t /*option*/, int32_t /*value*/) override {}

 private:
  int32_t count_ = 0;
  std::map<int32_t, std::array<std::byte, kPageSize>> blocks_;
};

// One record in a high slot makes the index of a page large. The newest index must survive the
// fresh start, and the first must be gone.
TEST(RecordIndexCacheTest, StartsAfreshWhenItsIndexesTakeTooMuchMemory) {
  constexpr int32_t kHighSlot = 2042;
  std::vector<std::byte> bytes(kPageSize);
  RecordPage page(bytes);
  RecordIndexCache cache;
  for (int32_t number = 0; number < 3000; ++number) {
    page.Clear();
    cache.Add(cache.IndexOf(number, page), page, kHighSlot, 5);
    ASSERT_EQ(cache.IndexOf(number, page).Find(page, kHighSlot).size(), 5u) << "page " << number;
  }
  EXPECT_EQ(cache.Peek(0), nullptr);
  EXPECT_NE(cache.Peek(2999), nullptr);
}

TEST(FullContainerTest, RaisesAtOneGibibyteAndStillReusesPages) {
  const Ref<IRkPacketStorage> storage = RkPacketStorageCont_01::Open(MakeRef<HollowPageStorage>());
  int32_t last = 0;
  // 128 groups of 1024 pages give 131072 page numbers, 1 GiB at 8192 bytes each. One page per
  // group is a fill map, which leaves 1023 for data and 131071 as the last page number.
  for (int32_t page = 0; page < 128 * 1023; ++page) last = Add(*storage, kWholePage);
  EXPECT_EQ(last, 131071 * 2048 + 2046);
  EXPECT_THAT(Raised([&] { Add(*storage, "x"); }), testing::StartsWith("PacketStorage is full"));
  storage->DeletePacket(70000 * 2048 + 2046);
  // Page 70000 is the one page with room again, and it can now take a small record in slot 1
  // instead of a whole page.
  EXPECT_EQ(Add(*storage, "x"), 70000 * 2048 + 1);
}

}  // namespace
}  // namespace rkdb
