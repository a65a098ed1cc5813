/*
 * Marks the words of a query in documents and compares the result with answers written by hand or
 * worked out by RandomCase, which builds document, query and marked text together. MarkingTest
 * counts temporary packets before and after a test, so its tests also check that marking gives
 * back what it took. The temporary storage and container are shared by the whole process, so a
 * test that replaces or frees them must restore them before it ends. Later tests go below the
 * public call, to MarkText, PrepareRequest and RequestRanges.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rkdb/rkdb.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frame/errors.h"
#include "fulltext/engine/objects/temp_container.h"
#include "fulltext/search/relevance_marking.h"
#include "fulltext/search/text_search.h"
#include "fulltext/search/words_database.h"
#include "platform/text.h"
#include "storage/temporary_storage.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::string_view kBrackets = "[\1]";

// It needs more sets than the page cache holds, so some reach the temporary container.
constexpr char kWideQuery[] = "*a* *b* *c* *d* *e* *f* *g* *h* *i* *j* *k* *l* *m* *n* *o* *p*";

std::string Mark(std::string_view document, std::string_view format, std::string_view query) {
  // The starting value shows whether the call wrote a result at all, as with an unknown format.
  std::string result = "untouched";
  RkDBMarkDocumentRelevance(document, format, query, kBrackets, result);
  return result;
}

int32_t TempPacketCount() { return RkGetTemporaryPacketStorage(true)->GetPacketCount(); }

void UseTemporaryStorage(const Ref<IRkPacketStorage>& storage) {
  // The old container is freed before its storage is replaced, and the new one is made once the
  // new storage is in place.
  FreeTempContainer();
  RkSetTemporaryPacketStorage(storage);
  InitTempContainer();
}

// The patterns that `RandomCase` makes: "ab", "#ab", "ab*", "*ab" and "*ab*".
bool Matches(std::string_view pattern, const std::string& word) {
  // A pattern with # is compared with its case kept, before any folding. The others are folded:
  // for "*ab" the word "CAB" becomes "cab", which ends with "ab".
  if (pattern.starts_with('#')) return word == pattern.substr(1);
  std::string core = LowerCase(pattern);
  std::erase(core, '*');
  const std::string folded = LowerCase(word);
  if (!pattern.ends_with('*')) return pattern[0] == '*' ? folded.ends_with(core) : folded == core;
  return pattern[0] == '*' ? folded.find(core) != std::string::npos : folded.starts_with(core);
}

// A document and a query made at random, with the answer that a scan of the words gives.
struct RandomCase {
  RandomCase(unsigned seed, int word_count) : random(seed), format(seed % 2 ? "html" : "txt") {
    std::vector<std::string> patterns;
    for (int i = 0; i < 3; ++i) {
      patterns.push_back(Pick({"", "", "#", "*"}) + Word(3));
      // A # pattern gets no star, because Matches compares all that follows the # literally.
      if (patterns.back()[0] != '#') patterns.back() += Pick({"", "*"});
      query += patterns.back() + Pick({" ", ", ", "?"});
    }
    for (int i = 0; i < word_count; ++i) {
      const std::string word = Word(Pick({"short", "short", "long"}) == "long" ? 12 : 3);
      const bool found = std::ranges::any_of(
          patterns, [&](const auto& pattern) { return Matches(pattern, word); });
      // These gaps must split words without being marked. The HTML ones carry the letters a and b
      // inside tags, comments and scripts, where a query for them must find nothing; `marked`
      // therefore takes the gap unchanged.
      const std::string gap =
          format == "txt" ? Pick({" ", ".\n", "_", "\xE9"})
                          : Pick({" \n", "-", "<a b>", "<!-- a>b -->", "<script>a</script>"});
      document += word + gap;
      marked += (found ? '[' + word + ']' : word) + gap;
    }
    // The marked form of an HTML document ends with one added space.
    if (format == "html") marked += ' ';
  }

  std::string Pick(std::initializer_list<const char*> choices) {
    // The list must not be empty, or the remainder would divide by zero.
    return choices.begin()[random() % choices.size()];
  }

  // Mostly three letters, for many matches; now and then others, for more keys than fit a cache.
  std::string Word(unsigned longest) {
    std::string word(1 + random() % longest, ' ');
    for (char& c : word) c = random() % 8 ? "abcAB"[random() % 5] : char('a' + random() % 26);
    return word;
  }

  bool IsMarkedRight() const { return Mark(document, format, query) == marked; }

  std::mt19937 random;
  std::string format, document, query, marked;
};

class MarkingTest : public testing::Test {
  // The count is taken from whatever storage is current, so a test that swapped it must have put
  // the usual one back by now.
  void TearDown() override { EXPECT_EQ(TempPacketCount(), packets_before_); }

  const int32_t packets_before_ = TempPacketCount();
};

TEST_F(MarkingTest, AgreesWithAScanOfTheWords) {
  for (unsigned seed = 0; seed < 60; ++seed) {
    const RandomCase c(seed, 300);
    ASSERT_EQ(Mark(c.document, c.format, c.query), c.marked) << c.query;
  }
  // Comparing inside IsMarkedRight keeps a failure from printing two very long strings.
  EXPECT_TRUE(RandomCase(1, 70'000).IsMarkedRight());
}

TEST_F(MarkingTest, ThreadsMarkSideBySide) {
  // A jthread joins when destroyed, so the threads have finished when the test body ends, before
  // TearDown counts packets.
  std::vector<std::jthread> threads;
  for (unsigned thread = 0; thread < 4; ++thread) {
    // The number is captured by value, since the loop changes its variable while the threads run.
    threads.emplace_back([thread] {
      for (unsigned round = 0; round < 8; ++round) {
        // The seeds 0 to 7, 100 to 107 and so on never coincide, so the threads work on different
        // cases.
        const unsigned seed = thread * 100 + round;
        EXPECT_TRUE(RandomCase(seed, round == 3 ? 34'000 : 500).IsMarkedRight()) << seed;
      }
    });
  }
}

TEST_F(MarkingTest, FollowsTheRulesOfQueriesAndFormats) {
  const std::string longest(32, 'x');
  // The word is named twice and matched by "al*" as well, yet gets one pair of brackets.
  EXPECT_EQ(Mark("Alpha beta alpha.", ".TXT", "gamma alpha al* alpha"), "[Alpha] beta [alpha].");
  EXPECT_EQ(Mark("cat cut cart dog", "txt", "~cat"), "[cat] [cut] [cart] dog");
  EXPECT_EQ(Mark("a * b", "txt", "* #~ ~*"), "a * b");
  // Only the first 32 characters count: "yz" and "zy" differ beyond them, the word still matches,
  // and the bracket closes after the 32nd.
  EXPECT_EQ(Mark(longest + "yz.", "txt", longest + "zy"), '[' + longest + "]yz.");
  EXPECT_EQ(Mark("<b title=word>word</b>word", "htm", "word"), "<b title=word>[word]</b>[word] ");
  EXPECT_EQ(Mark("", "txt", "word"), "");
  EXPECT_EQ(Mark("word", "doc", "word"), "untouched");
}

// A style with attributes shows its text; an entity's character carries its markers past it.
TEST_F(MarkingTest, MarksAPageAndKeepsAllElseAsItWas) {
  constexpr std::string_view kPage = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Whale &amp; sea</title>
<style type="text/css">p.whale { color: red }</style><style>p.whale {}</style>
<script type="text/javascript">var whale = "<b>";</script>
</head><body><!-- the whale is hidden here -->
<h1 class="whale">Moby&nbsp;Dick</h1>
<p>The <i>white</i> whale&#44; Ahab&#39;s WHALE. Whalers&copy;2024<br/>whale</p>
</body></html>)";
  // This differs from kPage in the brackets and the final space. "Whalers" is another word, and
  // the bare style, the script, the comment and the class attributes are left alone.
  constexpr std::string_view kMarked = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>[Whale] &amp; sea</title>
<style type="text/css">p.[whale] { color: red }</style><style>p.whale {}</style>
<script type="text/javascript">var whale = "<b>";</script>
</head><body><!-- the whale is hidden here -->
<h1 class="whale">Moby&nbsp;Dick</h1>
<p>The <i>white</i> [whale&#44;] [Ahab&#39;]s [WHALE]. Whalers&copy;2024<br/>[whale]</p>
</body></html> )";
  EXPECT_EQ(Mark(kPage, "html", "whale ahab"), kMarked);
}

TEST_F(MarkingTest, UsesTheLettersFoldsAndInnerCharactersOfItsTable) {
  // The first three strings run in parallel: the fifth letter, \xB8, stands against \xE0 in the
  // other two, so a query for \xE0 finds it, and \xC0 likewise. The dash belongs to a word between
  // letters, as in "a-b", but not at the end of "b-". No string lists c, so it is not marked
  // although the query names it.
  const RkCharset charset =
      RkBuildCharset("ab\xE0\xC0\xB8", "ab\xE0\xC0\xE0", "ab\xE0\xE0\xE0", "-", 8);
  std::string result;
  MarkDocumentRelevance("a-b a b- \xC0 \xB8 c", "txt", "a-b b \xE0 c", kBrackets, charset, result);
  EXPECT_EQ(result, "[a-b] a [b]- [\xC0] [\xB8] c");
}

TEST_F(MarkingTest, TheResultMayBeTheStringThatTheArgumentsView) {
  std::string text = "<p>one two, with room to live on the heap <\1></p>";
  const std::string_view view = text;
  // The two pieces are "two" and the marker "<\1>". Both view the string that receives the result,
  // so writing to it before the arguments were done with would spoil them.
  RkDBMarkDocumentRelevance(view, "html", view.substr(7, 3), view.substr(42, 3), text);
  EXPECT_EQ(text, "<p>one <two>, with room to live on the heap <\1></p> ");
}

TEST_F(MarkingTest, AFailureLeavesThePlainText) {
  FreeTempContainer();
  std::string text = "<p>one</p>";
  // The plain text is already in the result when marking fails for want of the container.
  EXPECT_EQ(Raised([&] { RkDBMarkDocumentRelevance(text, "html", "one", kBrackets, text); }),
            "TmpContainer is NULL");
  EXPECT_EQ(text, "one ");
  InitTempContainer();
}

class StopWords final : public Implements<IStopWords> {
  bool IsStopWord(std::string_view word) override {
    // Without packets in use, "fail" passes as an ordinary word, so the error can only strike once
    // work has begun.
    RaiseIf(word == "fail" && TempPacketCount() > 0, "failed with packets in use");
    return word == "the";
  }
};

TEST_F(MarkingTest, ListsMatchesPerQueryWordOrOnceAndNoStopWords) {
  const auto ranges = [](Listing listing) {
    return MarkText("the theme then", "the then the*", MakeRef<StopWords>(), RkDefaultCharset(),
                    listing);
  };
  constexpr TTextRange kTheme{4, 5};
  constexpr TTextRange kThen{10, 4};
  // "the" is a stop word and is not listed, even though "the*" covers it. Then "then" gives kThen,
  // and "the*" gives kTheme and kThen again; listing once gives document order without the repeat.
  EXPECT_THAT(ranges(Listing::kPerQueryWord), ElementsAre(kThen, kTheme, kThen));
  EXPECT_THAT(ranges(Listing::kOnce), ElementsAre(kTheme, kThen));
}

TEST_F(MarkingTest, AFailureHalfWayKeepsNoPackets) {
  const std::string text = RandomCase(0, 1500).document;
  // "fail" comes last, after the wide patterns have had the chance to put sets into packets.
  const std::string query = std::string(kWideQuery) + " fail";
  EXPECT_EQ(Raised([&] { MarkText(text, query, MakeRef<StopWords>(), RkDefaultCharset()); }),
            "failed with packets in use");
}

TEST_F(MarkingTest, AFailingStorageGivesAnErrorAndKeepsNoPackets) {
  const std::string text = RandomCase(0, 1500).document;
  const std::string marked = Mark(text, "txt", kWideQuery);

  // Holding this reference keeps the usual storage alive while others take its place.
  const Ref<IRkPacketStorage> usual_storage = RkGetTemporaryPacketStorage(true);
  int failures = 0;
  for (int64_t step = 0;; ++step) {
    const auto pages = MakeRef<FailingPageStorage>();
    UseTemporaryStorage(RkCreatePacketStorage(pages, false, ""));
    // The failure is set after the storage and container are made, so that it falls in the marking
    // and not in the set-up.
    pages->FailAt(step);
    try {
      EXPECT_TRUE(Mark(text, "txt", kWideQuery) == marked) << step;
    } catch (const Exception& error) {
      EXPECT_EQ(error.what(), FailingPageStorage::kMessage);
      ++failures;
    }
    // Only a packet that the storage refused to delete may stay.
    EXPECT_LE(TempPacketCount(), 1) << step;
    if (!pages->Heal()) break;
  }
  // Without this, a loop that ended at its first step would pass having tested no failure.
  EXPECT_GT(failures, 0);
  UseTemporaryStorage(usual_storage);
}

TEST_F(MarkingTest, ARequestHoldsTheMatchesOfEachWord) {
  const RkCharset& charset = RkDefaultCharset();
  const auto index = MakeRef<TQelIndexV01>(uint8_t{0}, TempContainer(), 0);
  const auto words = MakeRef<TWordsDatabase40>(nullptr, index, 300);
  // The second "red" gets a number of its own, so the words are numbered 1 to 4.
  for (const char* word : {"red", "green", "red", "blue"}) words->AddWord(word);
  words->Flush();
  EXPECT_EQ(words->LastId(), 4);

  const auto request = PrepareRequest("red pink blue", nullptr, {}, *index, nullptr, charset);
  // "pink" has index 1; the indexes 3 and -1 lie outside the three words and give empty strings.
  EXPECT_EQ(request->GetWord(1) + request->GetWord(3) + request->GetWord(-1), "pink");
  EXPECT_THAT(Members(*request->GetBits(0)), ElementsAre(1, 3));
  EXPECT_THAT(Members(*request->GetBits(kAllWords)), ElementsAre(1, 3, 4));
  EXPECT_FALSE(request->GetBits(3));
  // Word number n belongs to the nth range, counting from 1, so the numbers 1, 3 and 4 pick the
  // first, third and fourth.
  EXPECT_THAT(RequestRanges({{0, 3}, {4, 5}, {10, 3}, {14, 4}}, *request),
              ElementsAre(TTextRange{0, 3}, TTextRange{10, 3}, TTextRange{14, 4}));
  // RequestRanges empties the combined set, so that set must be checked before the call.
  EXPECT_THAT(Members(*request->GetBits(kAllWords)), IsEmpty());

  EXPECT_FALSE(PrepareRequest("*", nullptr, {}, *index, nullptr, charset)->GetBits(kAllWords));
  // A callback that returns true makes PrepareRequest return null instead of a request.
  EXPECT_FALSE(PrepareRequest(
      "red", nullptr, [](uint8_t) { return true; }, *index, nullptr, charset));
}

}  // namespace
}  // namespace rkdb
