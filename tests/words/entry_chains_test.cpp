/*
 * Drives EntryChains over three temporary files and checks both what it posts and the numbers it
 * leaves. rows_ gives an entry's row, first_ a row's first entry, with index 0 for the free chain,
 * and next_ the entry that follows. Each Update builds a new EntryChains, so state passes between
 * calls through these files alone.
 */
#include "words/entry_chains.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/format.h"
#include "storage/objects/data_file.h"
#include "support/expectations.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class EntryChainsTest : public testing::Test {
 protected:
  // What the update posts. In the texts a full stop stands for the end marker.
  std::string Update(int32_t row, std::string old_text, std::string new_text,
                     RepeatedWords repeated = RepeatedWords::kFirstKeepsEntry) {
    // A '\0' in a literal would end the text when it becomes a std::string.
    std::ranges::replace(old_text, '.', '\0');
    std::ranges::replace(new_text, '.', '\0');
    std::string posted;
    const auto post = [&](std::string_view word, int32_t entry, bool value) {
      posted += Format("%s%s%d", value ? "+" : "-", word, entry);
    };
    EntryChains chains(*rows_, *first_, *next_, repeated);
    // Posts made before a mismatch would follow the word, so a bare "mismatch" proves there were
    // none.
    return chains.Update(row, old_text, new_text, post) ? posted : "mismatch" + posted;
  }

  const Ref<IRkDataFile> rows_ = RkAllocTemporaryDataFile();
  const Ref<IRkDataFile> first_ = RkAllocTemporaryDataFile();
  const Ref<IRkDataFile> next_ = RkAllocTemporaryDataFile();
};

TEST_F(EntryChainsTest, WordsKeepTheirEntriesAndTheLastFreedIsReusedFirst) {
  EXPECT_EQ(Update(1, "", "a.b.c."), "+a1+b2+c3");
  EXPECT_EQ(Update(2, "", "d.e."), "+d4+e5");
  EXPECT_EQ(Update(2, "d.e.", "e.d."), "");
  EXPECT_EQ(Update(1, "a.b.c.", "x.b."), "-a1-c3+x3");
  EXPECT_EQ(Update(1, "x.b.", ""), "-x3-b2");
  EXPECT_EQ(Update(3, "", "f."), "+f2");
  // Entries 3 and 1 are free here: first_[0] is 3 and next_[3] is 1. Row 2 runs 5, 4 since its
  // words changed places. Freed entries keep their old row in rows_.
  EXPECT_THAT(Words(*rows_), ElementsAre(0, 1, 3, 1, 2, 2));
  EXPECT_THAT(Words(*first_), ElementsAre(3, 3, 5, 2));
  EXPECT_THAT(Words(*next_), ElementsAre(0, 0, 0, 1, 0, 4));
  EXPECT_EQ(Update(3, "f.", "g.f.h.i."), "+g3+h1+i6");
}

TEST_F(EntryChainsTest, RepeatedWordsFollowTheRuleAskedFor) {
  Update(1, "", "a.a.b.");
  // The first a keeps 1. The second gives up 2 and then takes 3, which b freed last.
  EXPECT_EQ(Update(1, "a.a.b.", "a.a."), "-a2-b3+a3");
  EXPECT_EQ(Update(1, "a.a.", "a.a.a.", RepeatedWords::kAllKeepEntries), "+a2");
}

TEST_F(EntryChainsTest, MissingChainsAreRebuiltFromTheOwnersInWordOrder) {
  // Entries 1 and 3 share row 1, so its rebuilt chain is 1, 3, and b is matched to 3 at the end.
  for (const int32_t entry : {1, 2, 3}) rows_->SetLong(entry, entry == 2 ? -2 : 1);
  EXPECT_THAT(Raised([&] { Update(3, "", "a."); }), HasSubstr("Range violation"));
  rows_->SetLong(2, 2);
  EXPECT_EQ(Update(3, "", "a."), "+a4");
  EXPECT_THAT(Words(*first_), ElementsAre(0, 1, 2, 4));
  EXPECT_THAT(Words(*next_), ElementsAre(0, 3, 0, 0, 0));
  EXPECT_EQ(Update(1, "a.b.", "b."), "-a1");
}

TEST_F(EntryChainsTest, ARowChainThatDoesNotMatchChangesNothing) {
  Update(1, "", "a.b.");
  Update(2, "", "c.");
  EXPECT_EQ(Update(1, "a.", "x."), "mismatch");
  EXPECT_EQ(Update(1, "a.b.c.", "x."), "mismatch");
  // Row 1 is 1, 2. These links lead back to 1, to row 2's entry 3, past the last entry, and out of
  // range.
  for (const int32_t link : {1, 3, 4, -1, INT_MAX}) {
    next_->SetLong(1, link);
    EXPECT_EQ(Update(1, "a.b.", "x."), "mismatch") << link;
  }
  next_->SetLong(1, 2);
  EXPECT_EQ(Update(1, "a.b.", "x."), "-a1-b2+x2");
}

TEST_F(EntryChainsTest, ADamagedFreeChainIsRefused) {
  Update(1, "", "a.b.c.");
  // Frees 3, so x would take 3 and y would need the entry that its link names.
  Update(1, "a.b.c.", "a.b.");
  for (const int32_t link : {3, 1, 4, -1, INT_MAX}) {
    next_->SetLong(3, link);
    EXPECT_EQ(Raised([&] { Update(1, "a.b.", "a.b.x.y."); }),
              "The chain of free index entries is damaged");
  }
}

}  // namespace
}  // namespace rkdb
