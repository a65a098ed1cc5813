/*
 * Checks the word index against a plain matcher that reads the text of each row directly. Random
 * changes go to the index and to rows_ alike, then one random pattern is asked of both and the
 * answers must agree, across reloads too. The matcher takes its pieces from ParsePattern, so it
 * tests how pieces are matched, not how a pattern is split. Single cases follow, such as long
 * words, callbacks that change the index and damaged packets.
 */
#include "database/index/string_index.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>

#include "database/index/index_fixture.h"
#include "platform/text.h"
#include "storage/packets/packet_access.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Whether `text` has `part` at the offset `at`.
bool HasAt(std::string_view text, std::string_view part, ptrdiff_t at, const PatternPiece& piece) {
  if (at < 0 || at + part.size() > text.size()) return false;
  return std::ranges::equal(part, text.substr(at, part.size()), [&](char wanted, char c) {
    // A question mark takes any character, even the zero that ends a word, except in a piece with
    // one edit, where it is an ordinary letter.
    if (wanted == '?' && !piece.OneEdit) return true;
    return piece.ExactCase ? wanted == c : std::tolower(wanted) == std::tolower(c);
  });
}

bool HasWithOneEdit(std::string_view text, std::string_view part, const PatternPiece& piece) {
  // The last character of the part is never the edited one in the loop: for a whole word it is the
  // closing zero. A prefix has no such zero, so its last letter is edited here, by leaving it out;
  // that needs at least three letters.
  const ptrdiff_t last = std::ssize(part) - 1;
  if (piece.Kind == PieceKind::kPrefix && last > 1 && HasAt(text, part.substr(0, last), 0, piece)) {
    return true;
  }
  for (ptrdiff_t edit = 0; edit < last; ++edit) {
    // So many characters of the text may stand in place of the one left out: for "cat" without its
    // "a", 0 finds "ct", 1 finds "cut" and 2 finds "cart".
    for (const ptrdiff_t width : {0, 1, 2}) {
      if (HasAt(text, part.substr(0, edit), 0, piece) &&
          HasAt(text, part.substr(edit + 1), edit + width, piece)) {
        return true;
      }
    }
  }
  return false;
}

// `text` ends each of its words with a zero.
bool Matches(std::string_view text, const PatternPiece& piece) {
  using enum PieceKind;
  const bool ends_word = piece.Kind == kWholeWord || piece.Kind == kSuffix;
  const std::string part = ends_word ? piece.Text + '\0' : piece.Text;
  if (piece.OneEdit) return HasWithOneEdit(text, part, piece);
  if (piece.Kind == kWholeWord || piece.Kind == kPrefix) return HasAt(text, part, 0, piece);
  for (size_t at = 0; at < text.size(); ++at) {
    if (HasAt(text, part, at, piece)) return true;
  }
  return false;
}

class StringIndexTest : public IndexTest<RkStringIndex> {
 protected:
  void Change(int32_t row, std::string_view old_text, std::string_view new_text) {
    index_->OnChange(row, 0, ValueOf(old_text), ValueOf(new_text));
  }

  // No set at all becomes {-1}, which can then be told from a search that found no row.
  RkIntArray Find(std::string_view text, RkDBStringIndexSearchMode mode = idx_smWords) {
    const Ref<IRkBitArray> rows = index_->Search(text, mode, nullptr);
    return rows ? Members(*rows) : kNull;
  }

  const RkIntArray kNull = {-1};
};

// The parameter says whether the index is a single-word one.
class StringIndexModeTest : public StringIndexTest, public testing::WithParamInterface<bool> {
 protected:
  StringIndexModeTest() { Create("string", GetParam() ? RkStrArray{"SingleWord"} : RkStrArray{}); }

  size_t Below(size_t limit) { return random_() % limit; }

  std::string RandomWord(size_t shortest, std::string_view letters = "aabbcAB1") {
    std::string word(shortest + Below(4), ' ');
    for (char& c : word) c = letters[Below(letters.size())];
    return word;
  }

  // The words as an array, or as one text with separators all round.
  Ref<IRkDBDataObject> DataOf(const RkStrArray& words) {
    if (Below(2) == 0) return ArrayOf(dbtString, words);
    std::string text = "(";
    for (const std::string& word : words) text += word + ", ";
    return ValueOf(text);
  }

  void ApplyRandomChange() {
    const int32_t row = 1 + Below(40) * 1000;
    // The old value is drawn again as an array or a text, so it may come in another form than the
    // one it was filed in; the index must take them alike.
    const Ref<IRkDBDataObject> old_data = rows_.contains(row) ? DataOf(rows_[row]) : nullptr;
    if (Below(5) == 0) {
      rows_.erase(row);
      return index_->OnChange(row, 0, old_data, nullptr);
    }
    RkStrArray& words = rows_[row];
    std::ranges::shuffle(words, random_);
    words.resize(Below(5));
    for (std::string& word : words) {
      if (word.empty() || Below(3) == 0) word = RandomWord(1);
    }
    index_->OnChange(row, 0, old_data, DataOf(words));
  }

  // No piece ends in "?", which would let it reach beyond a word.
  std::string RandomPattern() {
    const char* const fronts[] = {"", "", "#", "*", "#*", "~", "~#"};
    const char* const backs[] = {"", "", "*", "*b", "*A*"};
    return fronts[Below(std::size(fronts))] + RandomWord(0, "aabbA?") + "ab1"[Below(3)] + "a" +
           backs[Below(std::size(backs))];
  }

  RkIntArray Scan(const std::string& pattern) const {
    RkIntArray found;
    for (const auto& [row, words] : rows_) {
      // A single-word index sees the row's words as one chain, so a whole word or a prefix must
      // stand at its very start. Otherwise each word is a text of its own and texts[0] stays
      // empty.
      RkStrArray texts(1);
      for (const std::string& word : words) {
        (GetParam() ? texts[0] : texts.emplace_back()) += word + '\0';
      }
      const auto row_has = [&](const PatternPiece& piece) {
        return std::ranges::any_of(texts, [&](auto& text) { return Matches(text, piece); });
      };
      if (std::ranges::all_of(ParsePattern(pattern), row_has)) found.push_back(row);
    }
    return found;
  }

  std::mt19937 random_{7};
  std::map<int32_t, RkStrArray> rows_;
};

INSTANTIATE_TEST_SUITE_P(BothModes, StringIndexModeTest, testing::Bool());

TEST_P(StringIndexModeTest, AgreesWithAPlainMatcherThroughChangesAndReloads) {
  const TPercentCallBack never_stops = [](uint8_t) { return false; };
  int searches_with_hits = 0;
  for (int step = 0; step < 1000; ++step) {
    ApplyRandomChange();
    if (step % 100 == 99) SaveAndReload();
    const std::string pattern = RandomPattern();
    const RkIntArray expected = Scan(pattern);
    ASSERT_EQ(Find(pattern), expected) << pattern << " at step " << step;
    ASSERT_EQ(Members(*index_->Search(pattern, idx_smWords, never_stops)), expected) << pattern;
    if (!expected.empty()) ++searches_with_hits;
  }
  EXPECT_GT(searches_with_hits, 200);
  index_->Erase();
  EXPECT_EQ(storage_->GetPacketCount(), 0);
}

TEST_P(StringIndexModeTest, ARowOlderThanTheIndexHasNoOldValue) {
  Change(1, "", "other");
  Change(2, "old text", "Old, text");
  // The old and the new text have the same words, so nothing changes and row 3 stays unfiled. In
  // row 2 "old" becomes "Old", and that difference of case is enough to file the whole row.
  Change(3, "same text", "same, text");
  index_->OnChange(4, 0, ValueOf("gone"), nullptr);
  EXPECT_THAT(Find("old *text"), ElementsAre(2));
  EXPECT_THAT(Find("same"), IsEmpty());
  Change(2, "Old, text", "new");
  EXPECT_THAT(Find("*t*"), ElementsAre(1));
}

TEST_P(StringIndexModeTest, PositionsThatShareAKeyKeepIt) {
  const std::string word(300, 'a');
  Change(1, "", word);
  Change(1, word, word.substr(0, 256) + "b");
  EXPECT_THAT(Find(word.substr(0, 256) + "b"), ElementsAre(1));
  Change(1, word.substr(0, 256) + "b", word.substr(0, 40));
  EXPECT_THAT(Find("~" + word.substr(0, 20) + "x" + word.substr(0, 19)), ElementsAre(1));
  EXPECT_THAT(Find("b*"), IsEmpty());
}

TEST_P(StringIndexModeTest, ProgressMayChangeAndReleaseTheIndex) {
  Change(1, "", "abc");
  int32_t row = 1;
  // The callback goes on through this plain reference, as index_ is null after its first call.
  // That needs Search to keep the index alive by itself until it returns.
  RkStringIndex& index = *index_;
  const Ref<IRkBitArray> found = index.Search("ab* ~abd", idx_smWords, [&](uint8_t) {
    index.OnChange(++row, 0, nullptr, ValueOf("ax"));
    index.Save();
    index_ = nullptr;
    return false;
  });
  EXPECT_THAT(Members(*found), ElementsAre(1));
}

TEST_F(StringIndexTest, TheModeSaysHowTheTextIsRead) {
  Create("string");
  Change(1, "", "New York");
  Change(2, "", "York 42");
  index_->OnChange(3, 0, nullptr, ValueOf(42));
  // A star alone gives no set, but only if the search gets that far: "york *" is null, while "none
  // *" has run out of rows before it and is empty.
  const struct {
    const char* text;
    RkIntArray as_words, as_text;
  } cases[] = {
      {"y?RK", {1, 2}, {1, 2}}, {"42", {2, 3}, {2, 3}}, {" \tyork\n  new* ", {1}, {}},
      {"york\n", {}, {}},       {"#York", {1, 2}, {}},  {"york *", kNull, {}},
      {"none *", {}, {}},       {"  ", kNull, {}},      {"", kNull, {}},
      {"???*", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.text), c.as_words) << c.text;
    EXPECT_EQ(Find(c.text, idx_smText), c.as_text) << c.text;
  }
  EXPECT_EQ(Raised([&] { Find("a", RkDBStringIndexSearchMode{2}); }), "Invalid search mode");
}

TEST_F(StringIndexTest, APieceBehindAStarIsSoughtInTheLongestWordOnly) {
  Create("string");
  // The word has 33 letters: "ab" begins at offset 30 and is found, "bc" at 31 and is not. The
  // random rows never reach that far, with four words of four letters at most.
  Change(1, "", std::string(31, 'a') + "bc");
  EXPECT_THAT(Find("*ab*"), ElementsAre(1));
  EXPECT_THAT(Find("*bc*"), IsEmpty());
}

TEST_F(StringIndexTest, TakesAValueOfManyWords) {
  Create("string");
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "w" + std::to_string(i) + " ";
  Change(1, "", text);
  Change(1, text, text.substr(3) + "last");
  EXPECT_THAT(Find("w1 w999 last"), ElementsAre(1));
  EXPECT_THAT(Find("w0"), IsEmpty());
  EXPECT_EQ(Raised([&] { Change(1, "one word", "x"); }), "Mt for deleted - incorrect");
}

TEST_F(StringIndexTest, KeepsTheCharacterTableOfItsCreation) {
  SetDefaultCharset("abx-", "aby-", "", "");
  Create("string");
  // The default table is put back before the reload, so the index can only have the letters below
  // from its own packet.
  InitDefaultCharset();
  SaveAndReload();
  Change(1, "", "a-b c bxa");
  EXPECT_THAT(Find("a-b"), ElementsAre(1));
  EXPECT_THAT(Find("b a"), ElementsAre(1));  // "x" is written as "y", which is no letter
  EXPECT_THAT(Find("c"), IsEmpty());
}

TEST_F(StringIndexTest, RefusesADamagedStartPacket) {
  Create("string");
  const std::string packet = RkReadPacketString(*storage_, index_->Save());
  const auto load_with = [&](size_t from_end, int32_t value) {
    std::string damaged = packet;
    StoreLE<int32_t>(AsWritableBytes(damaged), damaged.size() - from_end, value);
    return Raised([&] { MakeRef<RkStringIndex>(storage_, storage_->AddPacket(AsBytes(damaged))); });
  };
  const auto holes = MakeRef<RkPersistDataFile>(storage_, kCreateNew);
  holes->SetLong(1 << 28, 1);
  EXPECT_THAT(load_with(17, 1 << 30), HasSubstr("Range violation"));  // the longest word
  EXPECT_EQ(load_with(12, holes->Save()), "The entries of a string index are damaged");
  // These four bytes go in low byte first as 03 04 00 00, so only the access type becomes wrong:
  // the 04 is the length of "Test", as it was.
  EXPECT_EQ(load_with(packet.size(), 0x403), "Invalid index access type");
}

}  // namespace
}  // namespace rkdb
