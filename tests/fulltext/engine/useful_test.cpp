/*
 * Pins down the small helpers of the engine: filtering, comparing, searching, code page tables,
 * sorting and temporary streams. The first two tests work on values in memory. The stream tests
 * share a process-wide folder setting, which their fixture points at a directory of its own and
 * resets afterwards.
 */
#include "fulltext/engine/useful.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <vector>

#include "fulltext/engine/code_pages.h"
#include "fulltext/engine/temp_stream.h"
#include "support/expectations.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace rkdb {
namespace {

using testing::StartsWith;

TEST(UsefulTest, FiltersComparesAndSearches) {
  // A run of characters outside the set becomes one separator, and none is put at either end.
  EXPECT_EQ(FilterByCharSet("  ab, cd! ", CharSetOf("abcd"), '_'), "ab_cd");
  EXPECT_EQ(FilterByCharSet("a_ b_", CharSetOf("ab_"), '_'), "a_b");
  EXPECT_EQ(FilterByCharSet("12", CharSetOf("ab"), '_'), "");
  // Positions count from 1, which leaves 0 for equal buffers.
  EXPECT_EQ(FirstDifference(AsBytes("abc"), AsBytes("abd")), 3);
  EXPECT_EQ(FirstDifference(AsBytes("abc"), AsBytes("abc")), 0);
  EXPECT_EQ(CompareShortStringsDesc("ab", "abc"), 1);
  // Bytes compare as unsigned, so 0xE0 is above 'z' and comes first in descending order.
  EXPECT_EQ(CompareShortStringsDesc("\xE0", "z"), -1);

  std::vector<int32_t> items{2, 5, 2, 1, 2};
  QuickSortPtrs(items, CompareIntegers);
  const auto search = [&](int32_t key) {
    size_t index = 99;
    const bool found = BinarySearchPtrs(items, key, index, CompareIntegers);
    return std::pair(found, static_cast<int>(index));
  };
  // Sorted, the items are 1, 2, 2, 2, 5. A repeated key gives its first place, 1; a missing one
  // gives the place where it would go, 4 for key 3 and 5 for key 6.
  EXPECT_EQ(search(2), std::pair(true, 1));
  EXPECT_EQ(search(3), std::pair(false, 4));
  EXPECT_EQ(search(6), std::pair(false, 5));
}

TEST(CodePagesTest, ConvertLettersAndSigns) {
  const auto through = [](const TCharMap& table) {
    std::string text = FromHex("51 C0 DF E0 FF A8 B8 A1 B2 B9 AB 97 A7 88");
    TranslateBuf(text, table);
    return text;
  };
  EXPECT_EQ(through(LowerCase1251), FromHex("71 E0 FF E0 FF B8 B8 A2 B3 B9 AB 97 A7 88"));
  // A sign that the target page lacks becomes a look-alike, such as 'I' for 0xB2, or else '?',
  // which is 3F, as for 0xB9 here.
  EXPECT_EQ(through(Cp1251ToKoi8R), FromHex("51 E1 F1 C1 D1 B3 A3 3F 49 3F 3C 2D 15 3F"));
  EXPECT_EQ(through(Cp1251ToIso88595), FromHex("51 B0 CF D0 EF A1 F1 AE 49 F0 3C 2D 15 3F"));
  EXPECT_EQ(through(Cp1251ToCp866), FromHex("51 80 9F A0 EF F0 F1 F6 49 FC 3C 2D 15 3F"));
  EXPECT_EQ(through(Cp1251ToMacCyr), FromHex("51 80 9F E0 DF F0 F1 D8 49 DC 3C 2D 15 3F"));
  EXPECT_TRUE(LowerSetKoi8R.Contains(0xC1) && !LowerSetKoi8R.Contains(0xE1));
  EXPECT_TRUE(UpperSet866.Contains('I') && CyrLetterSet866.Contains(0xB2));
  EXPECT_EQ(BlankDateText(), "  /  /    ");
}

class TempStreamTest : public testing::Test {
 protected:
  TempStreamTest() { SetTempStreamFolder(dir.File("")); }
  // The folder setting outlives the test, so it is reset before `dir` goes away.
  ~TempStreamTest() override { SetTempStreamFolder(""); }

  static std::unique_ptr<TWin32Sort> FilledSort() {
    auto sort = NewQelSort(IntegerSortKey(0));
    // 7 and 30000 have no common factor, so each key from 0 to 29999 is added exactly once, out of
    // order.
    for (int32_t i = 0; i < kItems; ++i) sort->Add(MakeSortItem(i * 7 % kItems));
    return sort;
  }

  static constexpr int32_t kItems = 30000;
  const TempDir dir;
};

TEST_F(TempStreamTest, ASortInFilesLeavesNoneBehind) {
  const auto sort = FilledSort();
  sort->Prepare();
  for (int32_t i = 0; i < kItems; ++i) ASSERT_EQ(SortField(sort->Next(), 0), i);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  const FileSizeLimit limit(1000);
  // Filling the sort already writes to files, so the limit is hit before Prepare is called.
  EXPECT_EQ(Raised(FilledSort), "Sort: cannot increase file - disk full ?");
}

TEST_F(TempStreamTest, MakesFilesOnlyInAFolder) {
  // The stream ends with this statement, so its text is in the file before that is read back.
  CreateTempStream("kept", false)->WriteBuffer(AsBytes("text"));
  const std::filesystem::path file = *std::filesystem::directory_iterator(dir.path());
  EXPECT_THAT(file.filename().string(), testing::MatchesRegex("_qel_kept[0-9A-F]{4}\\.tmp"));
  EXPECT_EQ(ReadWholeFile(file), "text");

  SetTempStreamFolder(dir.File("missing/"));
  EXPECT_THAT(Raised<AssertionError>([] { CreateTempStream("x", true); }),
              StartsWith("Cannot create file: " + dir.File("missing/_qel_x")));
  SetTempStreamFolder("");
  EXPECT_EQ(CreateTempStream("x", false)->ClassName(), "TMemoryStream");
}

}  // namespace
}  // namespace rkdb
