/*
 * Compares a data file, a run of bytes kept as blocks in packets, with a std::string that gets the
 * same writes and truncations. The helpers read, write and change both together; one test runs
 * them through saves, reopened containers and copies, another from several threads on the shared
 * temporary storage. The other tests pin the stored start packet, the move of a long block table
 * into a second file, the refusal of bad arguments and damaged packets, and the repeat of a failed
 * step. Several end with a packet count, which would show a leaked block.
 */
#include "storage/objects/data_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frame/conversions.h"
#include "storage/packets/packet_access.h"
#include "storage/temporary_storage.h"
#include "support/container_fixture.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"

namespace rkdb {
namespace {

// The least size whose block table does not fit the start packet.
constexpr int32_t kNestedSize = 2046 * kPageSize + 1;

std::string ReadText(IRkDataFile& file, int32_t position, int32_t count) {
  // The '?' filling shows up in a comparison if Read leaves a byte untouched, where zeros could
  // pass for the content of a hole.
  std::string text(count, '?');
  file.Read(position, text.data(), count);
  return text;
}

std::string ContentOf(IRkDataFile& file) { return ReadText(file, 0, file.Size()); }

void WriteText(IRkDataFile& file, int32_t position, const std::string& text) {
  file.Write(position, text.data(), Count32(text));
}

void ChangeAtRandom(IRkDataFile& file, std::string& model, std::mt19937& random) {
  if (random() % 4 == 0) {
    model.resize(random() % (model.size() + 1));
    return file.Truncate(Count32(model));
  }
  // The position may lie up to 99 bytes, or in a quarter of the cases 29999 bytes, past the end.
  // The model's resize fills that gap with zeros: 3 bytes written at 15 into 10 bytes give a size
  // of 18 with zeros at 10 to 14.
  const size_t position = random() % (model.size() + (random() % 4 == 0 ? 30000 : 100));
  const std::string text(1 + random() % (random() % 4 == 0 ? 20000 : 50), 'a' + random() % 26);
  WriteText(file, static_cast<int32_t>(position), text);
  model.resize(std::max(model.size(), position + text.size()));
  model.replace(position, text.size(), text);
}

Ref<IRkPacketStorage> NewContainer() {
  return RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, "");
}

class DataFileModelTest : public ContainerFixture {};

INSTANTIATE_TEST_SUITE_P(, DataFileModelTest, AllContainerKinds(), ContainerKindName);

TEST_P(DataFileModelTest, AgreesWithAStringThroughSavesReopensAndCopies) {
  std::mt19937 random(1);
  auto file = MakeRef<RkPersistDataFile>(storage, kCreateNew);
  std::string model;
  for (int step = 1; step <= 1500; ++step) {
    ChangeAtRandom(*file, model, random);
    if (random() % 3 == 0) file->Save();
    if (step % 50 == 0) {
      const Ref<IRkPacketStorage> target = NewContainer();
      // Changes since the last save must be in the copy as well, because StoreInstanceTo runs
      // before Save here.
      ASSERT_TRUE(ContentOf(*MakeRef<RkPersistDataFile>(target, file->StoreInstanceTo(target))) ==
                  model);
      const int32_t id = file->Save();
      // The object belongs to the container that Reopen replaces, so it is let go first and made
      // again from its ID.
      file = nullptr;
      Reopen();
      file = MakeRef<RkPersistDataFile>(storage, id);
    }
    ASSERT_EQ(file->Size(), Count32(model));
    // Reading 9 bytes past the end must give zeros, and must not raise even when the file is
    // empty.
    ASSERT_TRUE(ReadText(*file, 0, file->Size() + 9) == model + std::string(9, '\0')) << step;
  }
  file->Erase();
  EXPECT_EQ(storage->GetPacketCount(), 0);
}

class DataFileTest : public testing::Test {
 protected:
  void SaveAndReload() { file = MakeRef<RkPersistDataFile>(storage, file->Save()); }

  const Ref<IRkPacketStorage> storage = NewContainer();
  Ref<RkPersistDataFile> file = MakeRef<RkPersistDataFile>(storage, kCreateNew);
};

TEST_F(DataFileTest, TheStartPacketListsHolesAndATrimmedLastBlock) {
  EXPECT_EQ(file->Save(), 0);
  WriteText(*file, 2 * kPageSize + 1, "ab");
  // The size is 2 * 8192 + 3 = 16387, or 0x4003. The first two blocks were never written and have
  // the ID 0; the third is packet 0x801, which holds just its 3 used bytes.
  EXPECT_EQ(RkReadPacketString(*storage, file->Save()),
            FromHex("03400000 00000000 00000000 01080000"));
  EXPECT_EQ(RkReadPacketString(*storage, 0x801), FromHex("00 61 62"));
  EXPECT_FALSE(file->IsDense());
}

TEST_F(DataFileTest, ALongTableMovesToASecondFileAndBack) {
  WriteText(*file, 0, "head");
  WriteText(*file, kNestedSize - 2, "x");
  // The file ends exactly at 2046 blocks: 4 bytes of size and 2046 IDs of 4 bytes make 8188. One
  // more block and the start packet shrinks to the size and a single ID, 8 bytes.
  EXPECT_EQ(RkGetPacketSize(*storage, file->Save()), 8188);
  for (const int32_t end : {kNestedSize, INT32_MAX}) {
    WriteText(*file, end - 1, "y");
    SaveAndReload();
    EXPECT_EQ(RkGetPacketSize(*storage, file->ID()), 8);
    const Ref<IRkPacketStorage> target = NewContainer();
    const auto copy = MakeRef<RkPersistDataFile>(target, file->StoreInstanceTo(target));
    // The second byte read at end - 1 lies past the end and comes back as zero. The explicit
    // length 6 keeps that zero in the expected string.
    EXPECT_EQ(ReadText(*copy, 0, 4) + ReadText(*copy, end - 1, 2), std::string("heady\0", 6));
    copy->Erase();
    EXPECT_EQ(target->GetPacketCount(), 0);
  }
  file->Truncate(4);
  SaveAndReload();
  EXPECT_EQ(ContentOf(*file), "head");
  // What remains is the start packet and one block; the packets of the second file must be gone.
  EXPECT_EQ(storage->GetPacketCount(), 2);
}

TEST_F(DataFileTest, BadArgumentsRaiseAndChangeNothing) {
  WriteText(*file, 0, "sixsix");
  char byte = 0;
  EXPECT_THROW(file->Write(-1, &byte, 1), Exception);
  EXPECT_THROW(file->Write(0, &byte, -1), Exception);
  EXPECT_THROW(file->Write(0, nullptr, 1), Exception);
  EXPECT_THROW(file->Write(INT32_MAX, &byte, 1), Exception);
  EXPECT_THROW(file->Read(-1, &byte, 1), Exception);
  // Index 1 << 30 is byte 4 * 2^30 = 2^32, which would wrap to 0 in 32 bits and overwrite the
  // start of the file.
  EXPECT_THROW(file->SetLong(1 << 30, 1), Exception);
  EXPECT_THROW(file->GetLong(-1), Exception);
  EXPECT_THROW(file->Truncate(-1), Exception);
  EXPECT_EQ(Raised([&] { file->Truncate(7); }), "Unsupported: truncate size > file_size");
  EXPECT_EQ(Raised([&] { file->HowLongs(); }), "RkPersistDataFile.HowLongs: size of file is 6");
  // Reading at that index is allowed and lies past the end. A wrapped offset would return the
  // first bytes of "sixsix" instead of 0.
  EXPECT_EQ(file->GetLong(1 << 30), 0);
  EXPECT_EQ(ReadText(*file, INT32_MAX, 2), std::string(2, '\0'));
  EXPECT_EQ(ContentOf(*file), "sixsix");
}

TEST_F(DataFileTest, ADamagedStartPacketIsRefused) {
  const auto load = [&](const std::string& hex) {
    const int32_t id = storage->AddPacket(AsBytes(FromHex(hex)));
    return Raised([&] { MakeRef<RkPersistDataFile>(storage, id); });
  };
  // The first packet has the ID 0x801: this one is its own table.
  EXPECT_EQ(load("FFFFFF7F 01080000"), "Stored object 2049 is referred to more than once");
  EXPECT_EQ(load("FFFFFF7F 00000000"), "RkPersistDataFile: damaged block table");
  // A size of 0x4000 means two blocks, and both entries name the same packet.
  EXPECT_EQ(load("00400000 01080000 01080000"), "RkPersistDataFile: damaged block table");
  EXPECT_EQ(load("FFFFFFFF"), "Invalid stored length: -1");
}

TEST(FailingDataFileTest, AFailedStepLosesNothingAndCanBeRepeated) {
  // Round n lets the operation numbered n fail. The loop ends with the first round that gets
  // through without reaching its failure.
  for (int64_t n = 0, failed = true; failed; ++n) {
    const auto pages = MakeRef<FailingPageStorage>();
    const Ref<IRkPacketStorage> storage = RkCreatePacketStorage(pages, false, "");
    auto file = MakeRef<RkPersistDataFile>(storage, kCreateNew);
    const auto insist = [&](const auto& step) {
      // A step that met the failure is run once more, and that second run is not guarded: if it
      // raises, the test fails.
      if (Raised(step) == FailingPageStorage::kMessage) step();
    };
    pages->FailAt(n);
    // Each round regrows the last block that the save before has trimmed, the second file's too.
    for (const int32_t position :
         {0, 1, kNestedSize, kNestedSize + 3 * kPageSize, kNestedSize + 1}) {
      insist([&] { WriteText(*file, position, "x"); });
      insist([&] { file->Save(); });
    }
    insist([&] { file->Truncate(kNestedSize + 3); });
    insist([&] { file->Save(); });
    failed = pages->Heal();

    file = MakeRef<RkPersistDataFile>(storage, file->ID());
    // The 'x' at kNestedSize + 3 * kPageSize was cut off, so both places hold two 'x' and then a
    // zero.
    ASSERT_EQ(ReadText(*file, 0, 3) + ReadText(*file, kNestedSize, 3), FromHex("787800 787800"))
        << n;
    file->Erase();
    ASSERT_EQ(storage->GetPacketCount(), 0) << n;
  }
}

TEST(TemporaryDataFileTest, ThreadsShareTheStorageAndLeaveNothingBehind) {
  // The storage is shared by the process and may already hold packets, so the count is compared
  // with this one and not with 0.
  const int32_t packets_before = RkGetTemporaryPacketStorage(true)->GetPacketCount();
  std::vector<std::thread> threads;
  for (unsigned seed = 0; seed < 4; ++seed) {
    threads.emplace_back([seed] {
      std::mt19937 random(seed);
      const Ref<RkPersistDataFile> file = RkAllocTemporaryDataFile();
      std::string model;
      for (int step = 0; step < 2000; ++step) {
        ChangeAtRandom(*file, model, random);
        ASSERT_TRUE(ContentOf(*file) == model);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(RkGetTemporaryPacketStorage(true)->GetPacketCount(), packets_before);
}

}  // namespace
}  // namespace rkdb
