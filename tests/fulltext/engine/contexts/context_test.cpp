/*
 * Checks that a context finds its objects and settings again after its files were closed and
 * reopened. The fixture keeps one context on a file named main, and reopening replaces it with a
 * new one loaded from that file. Releasing a writable context saves its changes, so several tests
 * never save explicitly. Objects may also live in a second file, container 3; both files must then
 * be open in one container table before the context can load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fulltext/engine/contexts/one_file_context.h"
#include "fulltext/engine/indexes/bit_index.h"
#include "fulltext/engine/objects/object_list.h"
#include "support/child_process.h"
#include "support/expectations.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

using testing::ElementsAre;

class EmptyContext final : public TOneFileContextV01 {
 public:
  using TOneFileContextV01::TOneFileContextV01;

 private:
  void OpenContext() override {}
};

class ContextTest : public testing::Test {
 protected:
  // The old context has to go first, since its release writes the changes and closes the file that
  // is opened next.
  void Reopen(int32_t mode = kContainerWrite) {
    context = nullptr;
    context = OpenContextFile<EmptyContext>(dir.File("main"), mode);
  }

  std::string RootFile(uint8_t slot) const {
    return context->Container()->NewVirtualFile(context->Container()->GetRoot(slot))->ReadAll();
  }

  const TempDir dir;
  Ref<EmptyContext> context = OpenContextFile<EmptyContext>(dir.File("main"), kContainerCreate);
};

TEST_F(ContextTest, ListsItsObjectsInOrderAndSavesTheirChanges) {
  for (const uint8_t id : {255, 0, 5}) context->GetObject<BitID>(id, 1)->SetBit(id, true);
  Reopen();
  // A count, then eight bytes for each object, sorted by object number although they were created
  // as 255, 0, 5. A set with one member is stored in its ID as 0x80000000 plus the member, so
  // 05000080 is the set of just 5.
  EXPECT_EQ(RootFile(0), FromHex("03000000 00000080 3D000100 05000080 3D050100 FF000080 3DFF0100"));
  // The second member forces this set into a packet of its own, which the twin below relies on.
  context->GetObject<BitID>(0, 1)->SetBit(70000, true);
  Reopen(kContainerRead);
  EXPECT_THAT(Members(*context->GetObject<BitID>(0, 1)->Bits()), ElementsAre(0, 70000));
  EXPECT_THAT(Members(*context->GetObject<BitID>(255, 1)->Bits()), ElementsAre(255));
  TObjFieldDescr fields[] = {{.Type = kByteField}, {}};
  // Read mode creates nothing, so the absent object 6 gives null, while 5 exists with another
  // class.
  EXPECT_EQ(context->GetBase("", 6, 1, fields, 1), nullptr);
  EXPECT_EQ(Raised([&] { context->GetBase("", 5, 1, fields, 1); }),
            "Incompatible classes: _BitID and TAbstractBaseV01");

  // Two objects on one packet would each take it for their own. Sets of one member have none.
  Reopen();
  // Objects 5 and 7 now both hold just the member 5 and so have equal IDs, which must not count as
  // a shared packet.
  context->GetObject<BitID>(7, 1)->SetBit(5, true);
  Reopen();
  EXPECT_THAT(Members(*context->GetObject<BitID>(7, 1)->Bits()), ElementsAre(5));
  TQelObjectRef twin = MakeObjectRef(*context->GetObject<BitID>(0, 1));
  twin.ObjectId = 6;
  {
    const Ref<VirtualFile> list = context->Container()->NewVirtualFile(context->ID());
    uint64_t stored = twin.Pack();
    // The offset skips the count and the entry of object 0. Putting 6 in place of 5 keeps the list
    // sorted, so the repeated packet is what gets refused.
    list->Write(4 + 8, BytesOf(stored));
    list->Save();
  }
  EXPECT_EQ(Raised([&] { Reopen(); }), Format("The list names packet %d twice", twin.ID));
}

TEST_F(ContextTest, KeepsTheSettingsThatItWasCreatedWith) {
  const RkCharset first = RkBuildCharset("ab", "", "", "-", 9);
  Reopen(kContainerRead);
  // Nothing is stored yet, so the argument comes back, and read mode does not keep it. The first
  // call in write mode stores its argument; later calls return the stored settings whatever they
  // are given.
  EXPECT_EQ(context->LoadSettings(RkDefaultCharset()), RkDefaultCharset());
  Reopen();
  EXPECT_EQ(context->LoadSettings(first), first);
  Reopen();
  EXPECT_EQ(context->LoadSettings(RkDefaultCharset()), first);
  EXPECT_EQ(RootFile(251), AsChars(StoreCharset(first)));
}

TEST_F(ContextTest, SpreadsOverSeveralFiles) {
  const std::string side = dir.File("side");
  TObjFieldDescr fields[] = {{.Type = kByteField, .IndexID = 1}, {}};
  context->OpenContainer(3, side, kContainerCreate);
  EXPECT_EQ(Raised([&] { context->OpenContainer(3, side, kContainerRead); }),
            "Container is allready assigned: 3");
  EXPECT_EQ(Raised([&] { context->OpenContainer(0, side, kContainerRead); }),
            "use OpenTempContainer to open temporary container");
  context->GetObject<BitID>(2, 3);
  context->GetBase("", 1, 1, fields, 1);
  context->SaveContext();
  context->GetBase("", 1, 1, fields, 1)->GetIndex<TBitIndexV01>(1, 3);  // stored though unused
  EXPECT_EQ(Raised([&] { Reopen(); }), "Container is not open: 3");

  const auto table = MakeRef<TContainerTable>();
  // The list in main refers to container 3, so the side file must be in the table before main is
  // loaded.
  const auto side_container = OpenContainerFile(3, table, side, kContainerWrite);
  context =
      OpenContextIn<EmptyContext>(OpenContainerFile(1, table, dir.File("main"), kContainerWrite));
  const Ref<TAbstractBaseV01> base = context->GetBase("", 1, 1, fields, 1);
  // The refusal shows that the index was stored in container 3, although it was requested after
  // the last explicit save.
  EXPECT_EQ(Raised([&] { base->GetIndex<TBitIndexV01>(1, 1); }), "Invalid container 1, but not 3");
  base->GetIndex<TBitIndCtV01>(130, 1);
  EXPECT_EQ(Raised([&] { base->GetIndex<TBitIndexV01>(130, 1); }),
            "Countable index with id 130 have type TBitIndCtV01 but not TBitIndexV01");
}

// A process that ends right after a save, without closing its context, leaves all of it in its
// files, whichever of them holds what.
TEST_F(ContextTest, ASavedContextOutlivesItsProcessInEveryFile) {
  const std::string side = dir.File("side");
  // Closes main before the child process opens it.
  context = nullptr;
  const auto save_and_vanish = [&] {
    // Never released, so that nothing is committed as it goes.
    const auto& kept = *new Ref(OpenContextFile<EmptyContext>(dir.File("main"), kContainerWrite));
    kept->OpenContainer(3, side, kContainerCreate);
    const Ref<BitID> bits = kept->GetObject<BitID>(2, 3);
    for (int32_t bit = 0; bit < 300'000; bit += 3) bits->SetBit(bit, true);
    kept->SaveContext();
    return 0;
  };
  const auto outcome = ChildProcess(save_and_vanish).Wait();
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  const auto table = MakeRef<TContainerTable>();
  const auto side_container = OpenContainerFile(3, table, side, kContainerWrite);
  context =
      OpenContextIn<EmptyContext>(OpenContainerFile(1, table, dir.File("main"), kContainerWrite));
  // The multiples of 3 from 0 to 299,997 are 100,000 numbers.
  EXPECT_EQ(context->GetObject<BitID>(2, 3)->Count(), 100'000);
}

}  // namespace
}  // namespace rkdb
