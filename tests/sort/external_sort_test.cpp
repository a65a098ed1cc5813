/*
 * Tests TWin32Sort by adding items, preparing it and reading them back with Next until that
 * returns an empty view. Large inputs are compared with std::ranges::sort on a copy, and small
 * ones check calling order, an inconsistent comparison and failing swap streams.
 */
#include "sort/external_sort.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/expectations.h"

namespace rkdb {
namespace {

using testing::ElementsAre;

int32_t CompareTexts(ByteView a, ByteView b) {
  const int order = AsChars(a).compare(AsChars(b));
  return order == 0 ? 0 : order < 0 ? kGoesFirst : kGoesAfter;
}

// The 1 makes the key start after the size byte; otherwise shorter texts would sort first.
constexpr SortKey kByText{CompareTexts, 1};

// An item is a size byte and the text, so a text may have at most 255 characters. Even an empty
// text makes an item of one byte, which differs from the empty view at the end.
void AddText(TWin32Sort& sorter, const std::string& text) {
  sorter.Add(AsBytes(static_cast<char>(text.size()) + text));
}

std::vector<std::string> ReadTexts(TWin32Sort& sorter) {
  std::vector<std::string> texts;
  for (ByteView item; !(item = sorter.Next()).empty();)
    texts.emplace_back(AsChars(item.subspan(1)));
  return texts;
}

// Texts repeat, and share starts of any length.
std::string RandomText(std::mt19937& random, size_t shortest, size_t longest) {
  std::string text(shortest + random() % (longest - shortest + 1), 'a');
  // The check for an empty text prevents a remainder by zero.
  for (int i = 0; i < 2 && !text.empty(); ++i) text[random() % text.size()] = 'a' + random() % 3;
  return text;
}

TEST(ExternalSortTest, AgreesWithTheStandardSort) {
  const struct {
    size_t count, shortest, longest;
    std::vector<int> reports;
  } cases[] = {
      {0, 0, 0, {}},
      {1, 0, 0, {100}},
      {40'000, 0, 2, {100}},         // runs that fill up by their number of items
      {5'000, 0, 255, {100}},        // every form of front coding
      {255 * 256, 255, 255, {100}},  // one container exactly
      {255 * 258, 255, 255, {50, 100}},
  };
  std::mt19937 random(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    TWin32Sort sorter(kByText);
    std::vector<std::string> model;
    while (model.size() < c.count) {
      AddText(sorter, model.emplace_back(RandomText(random, c.shortest, c.longest)));
    }
    std::vector<int> reports;
    sorter.Prepare([&](uint8_t percent) { return reports.push_back(percent), true; });
    std::ranges::sort(model);
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(sorter.Count(), std::ssize(model));
    // A plain comparison keeps up to 65,790 texts out of a failure message.
    EXPECT_TRUE(ReadTexts(sorter) == model);
  }
}

TEST(ExternalSortTest, TheSecondKeyDecidesBetweenEqualFirstKeys) {
  std::mt19937 random(2);
  TWin32Sort sorter(IntegerSortKey(1), IntegerSortKey(0));
  std::vector<std::pair<int32_t, int32_t>> model(20'000);
  for (auto& [first, second] : model) {
    // The cast comes before the subtraction, so the values run from -3 to 3 instead of wrapping
    // around. Seven values for 20,000 items leave most decisions to the second key.
    first = static_cast<int32_t>(random() % 7) - 3;
    second = static_cast<int32_t>(random());
    // The fields are stored in reverse, so the first key reads field 1.
    sorter.Add(MakeSortItem(second, first));
  }
  sorter.Prepare();
  std::ranges::sort(model);
  for (const auto& expected : model) {
    const ByteView item = sorter.Next();
    ASSERT_EQ(std::pair(SortField(item, 1), SortField(item, 0)), expected);
  }
}

TEST(ExternalSortTest, LosesNothingToAComparisonThatMakesNoSense) {
  TWin32Sort sorter({[](ByteView, ByteView) { return kGoesFirst; }});
  for (const char* text : {"c", "a", "b", "a"}) AddText(sorter, text);
  sorter.Prepare();
  // No order is defined for such a comparison, so only the set of items is checked, duplicates
  // included.
  EXPECT_THAT(ReadTexts(sorter), testing::UnorderedElementsAre("a", "a", "b", "c"));
}

TEST(ExternalSortTest, KeepsToItsCallingOrder) {
  EXPECT_EQ(Raised([] { TWin32Sort sorter(SortKey{}); }), "nil compare...");
  TWin32Sort sorter(kByText);
  AddText(sorter, "x");
  EXPECT_TRUE(sorter.Next().empty());
  // The empty item is not stored, as only x is read back below, and from here on the sorter counts
  // as prepared.
  sorter.Add({});
  EXPECT_EQ(Raised([&] { sorter.Prepare(); }), "Sort: allready prepared...");
  EXPECT_EQ(Raised([&] { AddText(sorter, "y"); }), "Sort: allready prepared...");
  EXPECT_THAT(ReadTexts(sorter), ElementsAre("x"));
}

// Stores nothing. With kWritable it claims that each write succeeded, so the failure appears only
// on reading.
template <bool kWritable>
class BrokenStream final : public TMemoryStream {
 public:
  static std::unique_ptr<TStream> Create(std::string_view) {
    return std::make_unique<BrokenStream>();
  }
  size_t Read(ByteSpan) override { return 0; }
  size_t Write(ByteView data) override { return kWritable ? data.size() : 0; }
};

TEST(ExternalSortTest, ReportsAFailingStream) {
  const auto sort_on = [](SwapStreamFactory create_stream) {
    TWin32Sort sorter(kByText, {}, create_stream);
    AddText(sorter, "x");
    // Only Prepare is watched, and even a single item has to pass through the swap stream there.
    return Raised([&] { sorter.Prepare(); });
  };
  EXPECT_EQ(sort_on(BrokenStream<false>::Create), "Sort: cannot increase file - disk full ?");
  EXPECT_EQ(sort_on(BrokenStream<true>::Create), "Sort: cannot read file - disk error ?");
}

}  // namespace
}  // namespace rkdb
