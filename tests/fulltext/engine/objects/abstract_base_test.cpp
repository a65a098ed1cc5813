/*
 * Checks how a base keeps its indexes and memo handlers: both are linked in at the head of a
 * chain, looked up by ID and taken out again. Wrong links and unlinks must raise the stated
 * messages. An index that is still held after its base has gone must throw when it needs that
 * base.
 */
#include "fulltext/engine/objects/abstract_base.h"

#include "fulltext/engine/indexes/bit_index.h"
#include "fulltext/engine/indexes/index_fixture.h"

namespace rkdb {
namespace {

// The least that can be linked as a memo handler; the test looks at its ID and its place in the
// chain.
class EmptyMemo final : public TAbstractMemo {
 public:
  using TAbstractMemo::TAbstractMemo;

 private:
  std::string_view ClassName() const override { return "EmptyMemo"; }
  Ref<IRkDataFile> GetMemo(int32_t) override { return nullptr; }
  Ref<IRkDataFile> ExtractMemo(int32_t) override { return nullptr; }
  void SetMemo(int32_t, const Ref<IRkDataFile>&) override {}
  bool HasMemo(int32_t) override { return false; }
  Ref<IRkBitArray> GetMemoRecords() override { return nullptr; }
  void DoLoad(int32_t) override {}
  void DoSave(int32_t&) override {}
  void DoDelete(int32_t) override {}
  void DoRelease() override {}
};

class AbstractBaseTest : public IndexFixture<TBitIndexV01> {};

TEST_F(AbstractBaseTest, AnIndexJoinsItsChainsAndOutlivesTheBaseSafely) {
  const auto first = Make<TBitIndexV01>(130);
  base->LinkIndex(first);
  Link(Make<TBitIndexV01>(131));
  EXPECT_EQ(base->IndexChain(130), first.Get());
  // ID 0 asks for the chain of all indexes, whose head is the one linked last.
  EXPECT_EQ(base->IndexChain(0), index.Get());
  EXPECT_EQ(index->Next(), first.Get());
  EXPECT_EQ(Raised([&] { base->LinkIndex(Make<TBitIndexV01>(130)); }),
            "More then one countable index with id = 130");
  // An equal ID is not enough: the object itself must be the linked one.
  EXPECT_EQ(Raised([&] { base->UnlinkIndex(*Make<TBitIndexV01>(130)); }), "UnLinkIndex error");

  base->UnlinkIndex(*first);
  EXPECT_EQ(index->Next(), nullptr);
  EXPECT_EQ(Raised([&] { base->UnlinkIndex(*first); }), "Unlink error: index with id = 130");

  base = nullptr;
  EXPECT_THROW(index->Base(), Exception);
  EXPECT_THROW(index->SetBit(1, 1, true), Exception);
}

TEST_F(AbstractBaseTest, EachMemoHandlerHasAnIdOfItsOwn) {
  for (const uint8_t id : {1, 200, 3}) base->LinkMemo(Make<EmptyMemo>(id));
  EXPECT_EQ(Raised([&] { base->LinkMemo(Make<EmptyMemo>(0)); }), "Memo EmptyMemo ID = 0");
  EXPECT_EQ(Raised([&] { base->LinkMemo(Make<EmptyMemo>(3)); }),
            "Memo ID 3 allready used by EmptyMemo");
  EXPECT_EQ(Raised([&] { base->UnlinkMemo(*Make<EmptyMemo>(3)); }), "UnLinkMemo error");

  // The chain runs 3, 200, 1, so this takes out the middle handler and must join 3 to 1.
  base->UnlinkMemo(*base->GetMemoHandler(200));
  EXPECT_EQ(base->GetMemoHandler(200), nullptr);
  EXPECT_EQ(base->GetMemoHandler(0), base->GetMemoHandler(3));
  EXPECT_EQ(base->GetMemoHandler(0)->NextMemo(), base->GetMemoHandler(1));
}

}  // namespace
}  // namespace rkdb
