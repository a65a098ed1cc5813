/*
 * Checks how patterns are cut into pieces, how words become character keys, and what progress a
 * search reports. SearchProgressTest acts as the index itself: it is the CharKeySets behind its
 * own SearchSource, with one temporary bit set per key and one bit per word. SearchPattern calls
 * back with a percentage and stops when the answer is true.
 */
#include "words/pattern.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "storage/bitsets/persist_bit_array.h"
#include "support/expectations.h"
#include "words/char_keys.h"
#include "words/pattern_search.h"

namespace rkdb {
namespace {

using testing::ElementsAre;

TEST(PatternTest, IsCutAtItsStars) {
  using enum PieceKind;
  // A leading # sets the third member and a leading ~ the fourth. After a letter or star, # is
  // part of the text, as in "a~b#", while ~ is dropped.
  const std::pair<const char*, std::vector<PatternPiece>> cases[] = {
      {"", {}},
      {"#~", {}},
      {"*~*", {}},
      {"a~b#", {{"ab#", kWholeWord}}},
      {"**ab*~*c", {{"ab", kContains}, {"c", kSuffix}}},
      {"#*a*b*", {{"a", kContains, true}, {"b", kContains}}},
      {"~#~a*b", {{"a", kPrefix, true, true}, {"b", kSuffix}}},
      {"~**#a", {{"#a", kWholeWord, false, true}}},
  };
  for (const auto& [pattern, pieces] : cases) EXPECT_EQ(ParsePattern(pattern), pieces) << pattern;
}

TEST(CharKeysTest, HoldCharacterPositionAndExactness) {
  std::vector<int32_t> keys;
  ForEachWordKey("A-", RkDefaultCharset().FoldMap, [&](int32_t key) { keys.push_back(key); });
  // 'A' is 0x41 at position 1: first its exact key, marked by the top 0x1, then that of the folded
  // 'a'. '-' gives just an exact key, and character 0 at position 3 marks the end.
  EXPECT_THAT(keys, ElementsAre(0x10010041, 0x00010061, 0x1002002D, 0x00030000));
  // Position 257 yields the same key as position 1.
  EXPECT_EQ(MakeCharKey(0xFF, 257, true), 0x100100FF);
}

// The words "abc" and "xyz", numbered 1 and 2. What is found is tested through the indexes.
class SearchProgressTest : public testing::Test, private CharKeySets {
 protected:
  SearchProgressTest() {
    int32_t number = 0;
    for (const char* word : {"abc", "xyz"}) {
      ++number;
      ForEachWordKey(word, source_.FoldMap, [&](int32_t key) {
        // Both words have their end key at position 4, so that set holds bits 1 and 2.
        sets_.try_emplace(key, NewSet()).first->second->SetBit(number, true);
      });
    }
  }

  std::vector<int> Reports(std::string_view pattern) {
    std::vector<int> reports;
    SearchPattern(source_, pattern,
                  [&](uint8_t percent) { return reports.push_back(percent), false; });
    return reports;
  }

  SearchSource source_{.Sets = *this, .FoldMap = RkDefaultCharset().FoldMap, .Reach = 4};

 private:
  bool HasKey(int32_t key) override { return sets_.contains(key); }
  void CombineInto(int32_t key, const Ref<IRkBitArray>& target, RkBitOp op) override {
    // at() throws for a key without a set, so HasKey has to be asked first.
    target->Combine(sets_.at(key), op);
  }
  Ref<IRkBitArray> NewSet() override { return RkAllocTemporaryBitArray(); }

  std::map<int32_t, Ref<IRkBitArray>> sets_;
};

TEST_F(SearchProgressTest, HearsOfEachStepThatIsTaken) {
  EXPECT_THAT(Reports("abc"), ElementsAre(26, 51, 75, 100, 100));
  EXPECT_THAT(Reports("aqc"), ElementsAre(26, 51, 100));  // a key without a set
  EXPECT_THAT(Reports("ayc"), ElementsAre(26, 51, 100));  // an empty intersection
  EXPECT_THAT(Reports("*bc*"), ElementsAre(17, 51, 67, 83, 100));
  EXPECT_THAT(Reports("*abcde*"), ElementsAre(100));
  // With a leading ~ the figures can fall, here from 43 to 37, and need not end at 100.
  EXPECT_THAT(Reports("~abc"), ElementsAre(6, 12, 18, 25, 43, 37));
  EXPECT_THAT(Reports("~aabc"), ElementsAre(5, 10, 15, 20, 25, 70, 65, 60));
  EXPECT_THAT(Reports("~ac"), ElementsAre(8, 16, 25, 91));

  source_.ReportsStepAfterLastMatch = true;
  EXPECT_THAT(Reports("aqc"), ElementsAre(26, 51, 100));
  EXPECT_THAT(Reports("ayc"), ElementsAre(26, 51, 75, 100));
}

TEST_F(SearchProgressTest, OneRequestToStopGivesNoPartialResult) {
  for (const char* pattern : {"abc", "*b*", "a*c", "~abc", "~ac"}) {
    for (size_t stop_at = Reports(pattern).size(); stop_at != 0; --stop_at) {
      size_t calls = 0;
      // True is returned just once, so a search that carried on after it would be told to continue
      // and could return a result.
      EXPECT_FALSE(SearchPattern(source_, pattern, [&](uint8_t) { return ++calls == stop_at; }))
          << pattern << " stopped at call " << stop_at;
    }
  }
}

}  // namespace
}  // namespace rkdb
