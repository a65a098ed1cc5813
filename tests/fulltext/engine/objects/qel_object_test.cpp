/*
 * Exercises stored objects through their whole life: changing, saving, reopening, moving, erasing
 * and discarding. Files are compared with a plain string after each random edit, while other tests
 * count packets to see what an object leaves in its container. The last tests cover packed
 * references, the registration of classes, and a context that makes its objects on opening and
 * saves them as it ends.
 */
#include "fulltext/engine/engine_fixture.h"
#include "fulltext/engine/objects/abstract_context.h"
#include "support/log_capture.h"

namespace rkdb {
namespace {

using testing::ElementsAre;

class QelObjectTest : public EngineFixture {};

TEST_F(QelObjectTest, AFileAgreesWithAStringThroughInsertsAndDeletes) {
  auto file = Make<VirtualFile>();
  std::string model;
  for (int step = 1; step <= 300; ++step) {
    // The range includes the size itself, so that an insert can also land at the very end.
    const int32_t position = Below(model.size() + 1);
    if (Below(5) < 3) {
      std::string data(Below(3000), '\0');
      for (char& c : data) c = static_cast<char>(Below(256));
      file->Insert(position, AsBytes(data));
      model.insert(position, data);
    } else {
      // The count may run past the end; the string stops there, and the file has to do the same.
      const int32_t count = Below(3000);
      file->DeleteRange(position, count);
      model.erase(position, count);
    }
    if (step % 40 == 0) Reopen(file);
    if (step % 70 == 0) MoveToNewFile(file);
    ASSERT_TRUE(file->ReadAll() == model) << "step " << step;
  }
}

TEST_F(QelObjectTest, AFileHasOnlyWholeWordsAndRefusesWildRanges) {
  const auto file = Make<VirtualFile>();
  file->WriteInt(3, -1);
  EXPECT_EQ(file->ReadInt(3), -1);
  // Word 3 fills bytes 12 to 15. With 15 bytes left its last byte is gone, and the rest must read
  // as 0, not as part of -1.
  file->SetSize(15);
  EXPECT_EQ(file->ReadInt(3), 0);
  EXPECT_THROW(file->MakeRoom(0, INT32_MAX), Exception);
  EXPECT_THROW(file->DeleteRange(4, -1), Exception);
  // Word 100,000,000 puts the size above 400 million bytes, which ReadAll refuses.
  file->WriteInt(100'000'000, 1);
  EXPECT_THROW(file->ReadAll(), StreamError);
}

TEST_F(QelObjectTest, AnErasedObjectForgetsItsPacketsAndStaysUsable) {
  const auto file = Make<VirtualFile>();
  const auto set = Make<BitID>();
  const auto fill = [&] {
    file->WriteInt(0, 7);
    set->Bits()->SetRange(1, 3, true);
    EXPECT_GT(file->Save(), 0);
    EXPECT_GT(set->Save(), 0);
  };
  fill();
  const int32_t packets = PacketCount();
  file->Erase();
  set->Erase();
  EXPECT_EQ(PacketCount(), 0);
  EXPECT_TRUE(file->IsModified() && set->IsModified()) << "an owner holds their former IDs";

  // These packets may take over the IDs just freed. A second Erase that still remembered those IDs
  // would delete packets that now belong to others.
  std::vector<int32_t> strangers;
  for (int i = 0; i < packets; ++i)
    strangers.push_back(container->Storage()->AddPacket(AsBytes("x")));
  file->Erase();
  // An empty set needs no packet and saves as ID 0.
  EXPECT_EQ(set->Save(), 0);
  fill();
  for (const int32_t id : strangers) EXPECT_EQ(Packet(id), "x");
  EXPECT_EQ(PacketCount(), 2 * packets);
}

TEST_F(QelObjectTest, WhatIsHandedOutRefusesChangesOnceItsWrapperIsGone) {
  auto set = NewTempBitID();
  set->Bits()->SetRange(1, 3, true);
  const Ref<BitID> copy = CopyToTempBitID(set);
  const Ref<IRkBitArray> bits = set->Bits();
  QelDiscardAndNil(set);
  EXPECT_EQ(BitID::SafeCount(set), 0);
  EXPECT_THROW(bits->SetBit(1, true), Exception);
  EXPECT_THAT(Members(*copy->Bits()), ElementsAre(1, 2, 3));
}

TEST_F(QelObjectTest, AReadOnlyObjectCannotBeDiscarded) {
  auto file = Make<VirtualFile>();
  file->WriteInt(0, 7);
  Reopen(file, omReadOnly);
  const Ref<VirtualFile> kept = file;
  const LogCapture log;
  // The failure is logged and not thrown, and the reference is cleared all the same.
  QelDiscardAndNil(file);
  EXPECT_FALSE(file);
  EXPECT_EQ(log.Lines(llError).size(), 1);
  EXPECT_NE(kept->ID(), 0);
}

TEST_F(QelObjectTest, ReferencesNameKnownClassesAndOpenContainers) {
  uint64_t stored = MakeObjectRefIn(*Make<BitID>(5), 3, 4096).Pack();
  // The bytes are little-endian: packet 4096 is 00 10 00 00, and after it come class 61 as 3D,
  // object 5 and container 3.
  EXPECT_EQ(AsChars(BytesOf(stored)), FromHex("00 10 00 00 3D 05 03 00"));
  EXPECT_EQ(TQelObjectRef::Unpack(stored).Pack(), stored);

  const auto resolve = [&](uint8_t class_id) { ResolveObjectRef(table, {0, class_id, 0, 3}); };
  EXPECT_EQ(Raised([&] { resolve(200); }), "Unknown qelClassID: 200");
  container = nullptr;
  EXPECT_EQ(Raised([&] { resolve(BitID::kQelClassID); }), "Container is not open: 3");

  RegisterQelClass(kQelClass<BitID>);
  // Registering the same descriptor again is allowed; an equal copy at another address is not.
  const TQelClass rival = kQelClass<BitID>;
  EXPECT_EQ(Raised([&] { RegisterQelClass(rival); }), "qelClassID 61 allready assigned to _BitID");
}

// Stores its one file as itself.
class FileContext final : public TAbstractComplexContext {
 public:
  using TAbstractComplexContext::TAbstractComplexContext;

  std::string_view ClassName() const override { return "FileContext"; }
  Ref<TAbstractPacketContainer> OpenContainer(uint8_t, const std::string&, int32_t) override {
    return nullptr;
  }

  Ref<VirtualFile> file;

 private:
  void OpenContext() override { file = GetObject<VirtualFile>(1, Container()->Number()); }
  void DoLoad(int32_t) override {}
  // The context takes the ID of its file, so its root packet can be opened as the file itself.
  void DoSave(int32_t& id) override { id = file->Save(); }
  void DoDelete(int32_t) override {}
  void DoRelease() override { ReleaseObjects(); }
};

TEST_F(QelObjectTest, AContextMakesItsObjectsAndSavesAsItEnds) {
  auto context = MakeRef<FileContext>(kNoObjectId, container, 0, uint8_t{9});
  const Ref<VirtualFile> file = context->file;
  file->WriteInt(0, 7);
  EXPECT_FALSE(context->GetObject(nullptr, 2, kContainerNo));
  EXPECT_EQ(Raised([&] { context->GetObject<BitID>(1, kContainerNo); }),
            "Incompatible classes: _VirtualFile and _BitID");
  EXPECT_THROW(context->GetObject<BitID>(2, kContainerNo + 1), Exception);

  // Ending the context saves it: root 9 then leads to the file, and the file still held here
  // refuses further writes.
  context = nullptr;
  EXPECT_EQ(container->NewVirtualFile(container->GetRoot(9))->ReadInt(0), 7);
  EXPECT_THROW(file->WriteInt(0, 8), Exception);
}

}  // namespace
}  // namespace rkdb
