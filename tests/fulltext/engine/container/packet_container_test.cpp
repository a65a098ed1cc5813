/*
 * Pins down the packet container by its file bytes, the packet IDs it hands out and its error
 * texts. The tests work on the bare storage, either over one file in a temporary directory or over
 * pages in memory. Closing is part of what they test: a storage finishes its file when it is
 * released, so references are reset to null before the file is opened again. Two randomised tests
 * compare the storage with a map from packet ID to contents, using fixed seeds so that a failure
 * repeats.
 */
#include "fulltext/engine/container/packet_container.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>

#include "fulltext/engine/container/container_file.h"
#include "storage/factories.h"
#include "storage/packets/packet_access.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

using testing::EndsWith;

int32_t Add(IRkPacketStorage& storage, size_t size) {
  return storage.AddPacket(AsBytes(std::string(size, 'x')));
}

Ref<IRkPacketStorage> InMemory() {
  return MakeRef<TPacketContainerV01>(RkCreateMemPageStorage(kPageSize));
}

class PacketContainerTest : public testing::Test {
 protected:
  // Only the storage is handed out, so the caller's reference decides when the file is closed.
  Ref<IRkPacketStorage> Open(int32_t mode) {
    return OpenContainerFile(0, nullptr, path_, mode)->Storage();
  }

  const TempDir dir_;
  const std::string path_ = dir_.File("container");
};

TEST_F(PacketContainerTest, ANewFileIsADirectoryAndASystemPage) {
  // The temporary storage is released at the end of this statement, so the file is complete before
  // it is read.
  Open(kContainerCreate)->SetRoot(1, 0x01020304);
  const std::string file = ReadWholeFile(path_);
  ASSERT_EQ(file.size(), 2 * kPageSize);
  // The int32 at offset 2 is the page count. The bytes 5404 are 0x0454 = 1108, the space taken on
  // page 1: 3 + 78 for its first record and 3 + 1024 for the second.
  EXPECT_EQ(file.substr(0, kPageSize),
            FromHex("0000 02000000 0000  00000000 5404 0100") + std::string(kPageSize - 16, '\0'));
  EXPECT_EQ(file.substr(kPageSize, 36),
            FromHex("01 4E00 4D") + "\r\n* Qel Database Engine v2.1 *\r\n");
  // A record starts with its number and a two-byte length, so 02 0004 is record 2 with 1024 bytes,
  // four for each of 256 roots. The 1017 zeros are the last 254 roots and one byte past the
  // record.
  EXPECT_EQ(file.substr(kPageSize + 81, 1028),
            FromHex("02 0004 00000000 04030201") + std::string(1017, '\0'));
}

TEST_F(PacketContainerTest, AgreesWithAMapThroughReopens) {
  std::mt19937 random(1);
  std::map<int32_t, std::string> model;
  std::array<int32_t, 256> roots{};
  Ref<IRkPacketStorage> storage = Open(kContainerWrite);
  for (int step = 1; step <= 3000; ++step) {
    const std::array<size_t, 4> sizes{0, 40, random() % 3000, 8186 + random() % 7};
    const std::string data(sizes[random() % 4], static_cast<char>(step));
    const auto old = model.lower_bound(static_cast<int32_t>(random() % 300'000));
    // ID 0 asks for a new packet; otherwise the first live packet from a random ID on is replaced.
    // UpdatePacket writes the resulting ID back, 0 for empty data, so the old key leaves the model
    // beforehand.
    int32_t id = old == model.end() || step % 3 == 0 ? 0 : old->first;
    model.erase(id);
    storage->UpdatePacket(id, AsBytes(data));
    ASSERT_EQ(id == 0, data.empty());
    // The insertion fails if the storage hands out the ID of a packet that is still alive.
    ASSERT_TRUE(id == 0 || model.emplace(id, data).second);
    storage->SetRoot(step % 256, roots[step % 256] = id);
    if (step % 500 != 0) continue;

    // Write mode comes last because the following steps go on changing this storage.
    for (const int32_t mode : {kContainerRead, kContainerWrite}) {
      storage = nullptr;
      storage = Open(mode);
      for (const auto& [key, value] : model) ASSERT_EQ(RkReadPacketString(*storage, key), value);
      for (int i = 0; i < 256; ++i) ASSERT_EQ(storage->GetRoot(i), roots[i]);
    }
  }
}

// The host carries on after each failure, and reads every packet back before and after a reopen.
TEST_F(PacketContainerTest, EachChangeIsAllOrNothingWhicheverStepFails) {
  // Run n lets storage step n fail. The loop ends with the first run in which no failure fires.
  for (int64_t n = 0, failed = true; failed; ++n) {
    const auto pages = MakeRef<FailingPageStorage>();
    Ref<IRkPacketStorage> storage = MakeRef<TPacketContainerV01>(pages);
    std::map<int32_t, std::string> model;
    std::mt19937 random(2);
    pages->CountReads();
    pages->FailAt(n);
    int64_t raised = 0;
    for (int step = 1; step <= 250; ++step) {
      const std::array<size_t, 4> sizes{1, 40, random() % 3000, 8000 + random() % 100};
      const std::string data(step % 7 == 0 ? 0 : sizes[random() % 4], static_cast<char>(step));
      const auto old = model.lower_bound(static_cast<int32_t>(random() % 10'000'000));
      const int32_t before = old == model.end() || step % 4 == 0 ? 0 : old->first;
      raised += Raised([&] {
                  if (step % 10 == 0) return storage->Commit();
                  // The model changes only after UpdatePacket returns. When it throws, the model
                  // keeps the old contents, which the storage must then still hold.
                  int32_t id = before;
                  storage->UpdatePacket(id, AsBytes(data));
                  model.erase(before);
                  if (id != 0) model.emplace(id, data);
                }) == FailingPageStorage::kMessage;
    }
    failed = pages->Heal();
    // The failure must reach the caller exactly once, neither swallowed nor repeated by later
    // steps.
    ASSERT_EQ(raised, failed);
    for (const bool reopen : {false, true}) {
      if (reopen) {
        storage = nullptr;
        storage = MakeRef<TPacketContainerV01>(pages);
      }
      for (const auto& [id, data] : model) {
        ASSERT_TRUE(RkReadPacketString(*storage, id) == data) << "step " << n << ", packet " << id;
      }
    }
  }
}

TEST_F(PacketContainerTest, TakesTheLastPageWithRoomInTheFirstGroupThatHasOne) {
  Ref<IRkPacketStorage> storage = Open(kContainerCreate);
  EXPECT_EQ(Add(*storage, 0), 0);
  EXPECT_EQ(Add(*storage, 8188), MakePacketID(2, 1));
  // A record costs its size plus 3, so pages 3 and 4 are left with 8192 - 8003 = 189 free bytes.
  EXPECT_EQ(Add(*storage, 8000), MakePacketID(3, 1));
  EXPECT_EQ(Add(*storage, 8000), MakePacketID(4, 1));
  // A packet of 8189 bytes fills a page and gets number 2043 instead of 1. Page 1024 is then
  // passed over, and the next packet lands on 1025.
  for (int32_t page = 5; page < 1024; ++page) {
    ASSERT_EQ(Add(*storage, 8189), MakePacketID(page, 2043));
  }
  EXPECT_EQ(Add(*storage, 7500), MakePacketID(1025, 1));

  storage = nullptr;
  storage = Open(kContainerWrite);
  // 186 + 3 fills the 189 bytes exactly, on page 4 before page 3. Page 1 has 8192 - 1108 = 7084
  // bytes left, just enough for 7081 + 3. After that a single byte has to go to page 1025.
  EXPECT_EQ(Add(*storage, 186), MakePacketID(4, 2));
  EXPECT_EQ(Add(*storage, 186), MakePacketID(3, 2));
  EXPECT_EQ(Add(*storage, 7081), MakePacketID(1, 3));
  EXPECT_EQ(Add(*storage, 1), MakePacketID(1025, 2));
  storage->DeletePacket(MakePacketID(3, 9));  // no such record, and no error
  storage->DeletePacket(MakePacketID(700, 2043));
  // Page 700 is empty again, and its group comes before that of page 1025.
  EXPECT_EQ(Add(*storage, 1), MakePacketID(700, 1));
}

TEST_F(PacketContainerTest, APageWithoutAFreeSlotCountsAsFull) {
  const Ref<IRkPacketStorage> storage = InMemory();
  Add(*storage, 7081);
  // Page 1 is full, so these go to page 2. With one more it holds 2035 records of 4 bytes, 8140 in
  // total. That leaves 52 bytes, but number 2042 is the last, so the next packet opens page 3.
  for (int i = 1; i < 2035; ++i) Add(*storage, 1);
  EXPECT_EQ(Add(*storage, 1), MakePacketID(2, 2042));
  EXPECT_EQ(Add(*storage, 1), MakePacketID(3, 1));
}

TEST_F(PacketContainerTest, OpeningForWritingDropsPagesThatWereNeverCommitted) {
  for (const bool committed : {false, true}) {
    Ref<IRkPacketStorage> storage = Open(kContainerCreate);
    const int32_t kept = Add(*storage, 10);
    if (committed) storage->Commit();
    Add(*storage, 8192);
    // Read while the storage is open, when the file already has a page that its page count lacks.
    // Closing changes the file, so this snapshot is written back afterwards.
    const std::string crashed = ReadWholeFile(path_);
    storage = nullptr;
    WriteWholeFile(path_, crashed);

    EXPECT_EQ(
        Raised([&] { Open(kContainerRead); }),
        "Cannot open file \"" + path_ + "\" - Try to open corrupted DB file in ReadOnly mode");
    storage = Open(kContainerWrite);
    EXPECT_EQ(storage->GetPageStorage()->GetPageCount(), 2);
    EXPECT_EQ(RkGetPacketSize(*storage, kept), committed ? 10 : 0);
    EXPECT_EQ(Add(*storage, 8000), MakePacketID(2, 1));
  }
}

TEST_F(PacketContainerTest, ADamagedFileIsRefusedAndLeftAlone) {
  Add(*Open(kContainerCreate), 8192);
  // Three counted pages and a fourth behind them, which opening a sound file for writing would
  // drop. The refusal has to come before that.
  const std::string sound = ReadWholeFile(path_) + std::string(kPageSize, 'x');
  // A count of 5 exceeds the four pages present. FF1F gives record 1 a length of 8191, past the
  // end of its page. 02 FF03 gives record 2 only 1023 bytes, one too few for the roots, and the
  // lone 00 overwrites its number.
  const struct {
    size_t offset;
    const char* hex;
    const char* message;
  } kCases[] = {
      {2, "FFFFFFFF", "PacketStorage: invalid page count"},
      {2, "05000000", "PacketStorage: invalid page count"},
      {kPageSize + 1, "FF1F", "PacketStorage: damaged record page"},
      {kPageSize + 81, "02 FF03", "Corrupted system packet"},
      {kPageSize + 81, "00", "Cannot allocate system packet"},
  };
  for (const auto& c : kCases) {
    const std::string damage = FromHex(c.hex);
    const std::string file = std::string(sound).replace(c.offset, damage.size(), damage);
    WriteWholeFile(path_, file);
    EXPECT_THAT(Raised([&] { Open(kContainerWrite); }), EndsWith(c.message));
    EXPECT_TRUE(ReadWholeFile(path_) == file) << c.message;
  }
}

TEST_F(PacketContainerTest, RefusesWhatItCannotDo) {
  EXPECT_EQ(Raised([] { MakeRef<TPacketContainerV01>(RkCreateMemPageStorage(4096)); }),
            "Invalid device page size: 4096 but not 8192");
  EXPECT_EQ(Raised([] { Add(*InMemory(), 8193); }), "Invalid packet size: 8193");
  EXPECT_EQ(Raised([] { InMemory()->DeletePacket(MakePacketID(1, 2047)); }), "Invalid packet ID");
  EXPECT_EQ(Raised([] { InMemory()->DeletePacket(MakePacketID(0, 2046)); }), "Invalid packet ID");

  const int32_t id = Add(*Open(kContainerCreate | 1), 10);
  const Ref<IRkPacketStorage> storage = Open(3);
  EXPECT_EQ(Raised([&] { storage->GetPacket(id, true); }), "PacketStorage is ReadOnly");
  // Root 7 is already 0, so Commit has nothing to write. SetRoot also accepts the 1 below, and
  // only Commit refuses it.
  storage->SetRoot(7, 0);
  storage->Commit();
  storage->SetRoot(7, 1);
  EXPECT_EQ(Raised([&] { storage->Commit(); }), "PacketStorage is ReadOnly");
}

}  // namespace
}  // namespace rkdb
