/*
 * Compares what index searches find with what a slow, direct matcher finds over the same records.
 * Random changes go through the base, which keeps the values and passes old and new ones to the
 * index; ExpectFound then rebuilds each record's texts from the base and matches them piece by
 * piece. This comparison runs on whole texts, with history and on a counted index. The other tests
 * pin down keys, stored bytes, limits and messages, and the slot numbers they expect depend on the
 * order of the changes before them.
 */
#include "fulltext/engine/indexes/char_position_index.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "fulltext/engine/indexes/index_fixture.h"
#include "fulltext/engine/useful.h"

namespace rkdb {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

constexpr std::string_view kLetters = "abcAB1";

// Folds the two cases together; the digit has no alternative.
TCharMap FoldMap() {
  TCharMap map{};
  map['a'] = map['A'] = 'a';
  map['b'] = map['B'] = 'b';
  map['c'] = 'c';
  return map;
}

// The length goes into a single byte, so the text must not be longer than 255 characters.
std::string ShortString(const std::string& text) { return static_cast<char>(text.size()) + text; }

// One piece of a pattern, matched against a text with its end markers by looking at the text.
struct PlainPiece {
  std::string letters;
  bool star_before = false;
  bool star_after = false;
  bool exact = false;
  bool one_edit = false;

  bool Matches(const std::string& text) const {
    // Without a star after it, the piece must run up to the end of a word, which the added marker
    // enforces: "ab" does not match "abc".
    const std::string wanted = star_after ? letters : letters + '\0';
    if (one_edit) return MatchesWithAnEdit(text, wanted);
    // A piece of nothing but '?' finds nothing. It can get here only with a star after it, as
    // otherwise the end marker counts as a character to match.
    if (wanted.find_first_not_of('?') == std::string::npos) return false;
    // Without a star before it, the piece has to stand at the start of the text, which in a whole
    // text is the first word.
    for (size_t at = 0; at <= (star_before ? text.size() : 0); ++at) {
      if (StandsAt(text, at, wanted)) return true;
    }
    return false;
  }

  // Any character but the last may stand as none, one or two others; a long prefix may lack it.
  bool MatchesWithAnEdit(const std::string& text, const std::string& wanted) const {
    const size_t last = wanted.size() - 1;
    for (size_t edited = 0; edited < last; ++edited) {
      for (const size_t count : {0, 1, 2}) {
        if (StandsAt(text, 0, std::string(wanted).replace(edited, 1, count, '?'))) return true;
      }
    }
    // The prefix "abc*" may match on "ab" alone, but "ab*" is not cut down to "a".
    return star_after && last >= 2 && StandsAt(text, 0, wanted.substr(0, last));
  }

  bool StandsAt(const std::string& text, size_t at, const std::string& wanted) const {
    const auto form = [&](char c) { return exact ? c : std::tolower(c); };
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (wanted[i] == '?') continue;
      if (at + i >= text.size() || form(text[at + i]) != form(wanted[i])) return false;
    }
    return true;
  }
};

class CharPositionIndexTest : public IndexFixture<TQelIndexV01> {
 protected:
  void Start(bool history, uint8_t object_id = 1) {
    base->field_type = kShortStringField;
    Link(Make<TQelIndexV01>(object_id));
    const TCharMap map = FoldMap();
    index->SetCharset(CharSetOf(kLetters), &map, history);
  }

  void Attach(TQelIndexV01& linked) override {
    // Hands over the whole record as the value. This relies on a counted record having at most one
    // value, since the base joins values back to back.
    linked.CountVal = [](TQelObject*, uint8_t, int32_t, uint8_t, ByteView record, ByteSpan value) {
      CopyBytes(record, value);
      return true;
    };
  }

  void Put(int32_t rec, const std::string& text) { base->Put(rec, {ShortString(text)}); }
  std::vector<int32_t> Found(std::string_view pattern) {
    return Members(*index->Search(pattern, {}));
  }

  std::string RandomText(std::string_view alphabet, size_t length) {
    std::string text;
    while (text.size() < length) text += alphabet[Below(alphabet.size())];
    return text;
  }

  // The texts under which a record is filed: each word, or all of them as one.
  std::vector<std::string> TextsOf(const FieldValues& values) const {
    // With history "ab c" gives two texts, "ab" and "c", each with its marker; without, it gives
    // one text with a marker after each word. A record without words has no texts, so no pattern
    // is expected to find it.
    std::vector<std::string> texts;
    for (const std::string& value : values) {
      std::istringstream words(value.substr(1));
      for (std::string word; words >> word;) {
        if (texts.empty() || index->KeepHistory()) texts.emplace_back();
        texts.back() += word + '\0';
      }
    }
    return texts;
  }

  void CheckRandomPattern() {
    // The inner ends of two pieces keep the stars set here, so a pair is written with one star
    // between, as in "ab*c1". The outer ends are decided below.
    std::vector<PlainPiece> pieces(Below(4) == 0 ? 2 : 1, {"", true, true});
    PlainPiece& first = pieces.front();
    first.exact = Below(3) == 0;
    first.one_edit = Below(3) == 0;
    first.star_before = !first.one_edit && Below(2) == 0;
    pieces.back().star_after = Below(2) == 0;
    // Both marks stand at the head of the pattern and apply to the first piece; a second piece
    // ignores case and takes no edit.
    std::string pattern = std::string(first.exact, '#') + std::string(first.one_edit, '~');
    for (PlainPiece& piece : pieces) {
      piece.letters =
          piece.one_edit ? RandomText(kLetters, 2 + Below(3)) : RandomText("abcAB1?", 1 + Below(3));
      pattern += std::string(piece.star_before, '*') + piece.letters;
    }
    if (pieces.back().star_after) pattern += '*';
    ExpectFound(pieces, pattern);
  }

  // What `pattern` finds are the records whose texts match each of its pieces.
  void ExpectFound(const std::vector<PlainPiece>& pieces, const std::string& pattern) {
    std::vector<int32_t> expected;
    for (const auto& record : base->records) {
      const std::vector<std::string> texts = TextsOf(record.second);
      // Each piece may be matched by a different text of the record, and the order of the pieces
      // is not looked at.
      const auto holds = [&](const PlainPiece& piece) {
        return std::ranges::any_of(texts, [&](const auto& text) { return piece.Matches(text); });
      };
      if (std::ranges::all_of(pieces, holds)) expected.push_back(record.first);
    }
    EXPECT_EQ(Found(pattern), expected) << pattern;
  }

  void AgreeWithAPlainMatcher(size_t max_values) {
    const auto change = [&] {
      FieldValues values(Below(max_values + 1));
      for (std::string& value : values) value = ShortString(RandomText("abcAB1  ", Below(12)));
      base->Put(1 + Below(25) * 3000, values);
    };
    Exercise(20, change, [&] {
      for (int i = 0; i < 40; ++i) CheckRandomPattern();
    });
  }
};

TEST_F(CharPositionIndexTest, AgreesWithAPlainMatcherOnWholeTexts) {
  Start(false);
  AgreeWithAPlainMatcher(2);
}

TEST_F(CharPositionIndexTest, AgreesWithAPlainMatcherWithHistory) {
  Start(true);
  AgreeWithAPlainMatcher(2);
}

TEST_F(CharPositionIndexTest, AgreesWithAPlainMatcherWhenCounted) {
  Start(true, 200);
  AgreeWithAPlainMatcher(1);
}

// The same changes, given to a counted index once when it is active and once during a bulk load,
// leave it finding the same: the old texts leave it, and with history their words give back the
// slots that they held. A record's later change in the load undoes its earlier one, also when a
// slot that it gave back has gone to another record in between.
TEST_F(CharPositionIndexTest, TakesACountedChangeDuringABulkLoadAsWhenActive) {
  // A record's text before the changes, then its text after each of them.
  const std::vector<std::vector<const char*>> kChanges = {
      {"abc ab", "ab"},     {"ab", "abc ab"},     {"a1 b", "b a1"},        {"bca", ""},
      {"", "cab"},          {"ba c", "ba c"},     {"abc", "cab", "abc"},   {"", "bca", ""},
      {"ab", "ab c", "ab"}, {"c ab", "", "ab c"}, {"b", "a", "ba c", "a"},
  };
  constexpr int32_t kChangedWhenActive = 1;
  const int32_t changed_in_bulk = kChangedWhenActive + std::ssize(kChanges);
  const auto put_first = [&](int32_t first) {
    for (int32_t i = 0; i < std::ssize(kChanges); ++i) Put(first + i, kChanges[i].front());
  };
  const auto change_all = [&](int32_t first) {
    for (int32_t i = 0; i < std::ssize(kChanges); ++i) {
      for (size_t change = 1; change < kChanges[i].size(); ++change) {
        Put(first + i, kChanges[i][change]);
      }
    }
  };
  // Both halves, records 1 to 11 and 12 to 22, hold the same texts at this point, so a mixed-up
  // slot shows as a record missing or too many.
  const auto expect_found = [&] {
    for (const std::string word : {"abc", "ab", "a1", "a", "b", "bca", "cab", "ba", "c"}) {
      ExpectFound({{word}}, word);
      ExpectFound({{word, true, true}}, "*" + word + "*");
    }
  };
  for (const bool history : {false, true}) {
    SCOPED_TRACE(history);
    Start(history, 200);
    put_first(kChangedWhenActive);
    put_first(changed_in_bulk);
    change_all(kChangedWhenActive);
    index->StartBulk();
    change_all(changed_in_bulk);
    index->FinishBulk({});
    ASSERT_EQ(index->LockState(), lsActive);
    expect_found();
    ReopenIndex();
    put_first(changed_in_bulk);
    put_first(kChangedWhenActive);
    expect_found();
    // The next pass links another index with ID 200, which the base would refuse beside this one.
    // The records go too, because Put would report their values as old ones to an index that has
    // not seen them.
    base->UnlinkIndex(*index);
    base->records.clear();
  }
}

TEST_F(CharPositionIndexTest, FindsPostedWordsWithOneEdit) {
  index = MakeRef<TQelIndexV01>(kNoObjectId, TempContainer(), 0);
  RkIntArray keys;
  index->WordKeys("ab", keys);
  // The low byte is the letter, 0x61 for 'a', and the position, counted from 1, stands two bytes
  // further up. The end marker is letter 0 at position 3.
  EXPECT_THAT(keys, ElementsAre(0x10010061, 0x10020062, 0x00030000));

  int32_t number = 0;
  for (const char* word :
       {"abc", "abd", "xbc", "ab", "ac", "bc", "axbc", "axyc", "abcd", "xyc", "ba", "abcde"}) {
    index->WordKeys(word, keys);
    ++number;
    for (const int32_t key : keys) index->AddNumbers(key, {&number, 1});
  }
  // The numbers follow the word list. "axyc" still counts, as 'b' gives way to two letters, while
  // "xyc" differs in two places and "abcde" has two letters too many.
  EXPECT_THAT(Found("~*abc"), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9));
  EXPECT_THAT(Found("zz"), IsEmpty());
  // A pattern without letters gives no set at all, unlike "zz" above, which gives an empty one.
  for (const char* pattern : {"", "*", "#", "~**"}) EXPECT_FALSE(index->Search(pattern, {}));
  for (const char* pattern : {"ab", "*b*", "~abc"}) {
    EXPECT_FALSE(index->Search(pattern, [](uint8_t) { return true; }));
  }
  QelDiscard(std::move(index));
}

TEST_F(CharPositionIndexTest, CutsATextAt255Characters) {
  Start(true);
  const std::string longest(255, 'a');
  base->Put(1, {ShortString(longest), ShortString("b")});
  // The first value uses up all 255 characters, so the second is not indexed: the limit spans the
  // values of a record, not each word.
  EXPECT_THAT(Found(longest), ElementsAre(1));
  EXPECT_THAT(Found("b"), IsEmpty());
  index->SetLockState(lsLocked);
  Put(1, "b");
  index->SetLockState(lsActive);
  EXPECT_THAT(Found("*a*"), IsEmpty());
  EXPECT_THAT(Found("b"), ElementsAre(1));
}

TEST_F(CharPositionIndexTest, StoresItsSettingsAndKeepsTheSlotsOfWords) {
  Start(true);
  // Slots are given out from 1: "a b a" takes 1, 2 and 3, the second text adds 4 for 'c', and the
  // third keeps 4 and 1.
  Put(2, "a b a");
  Put(2, "b a a c");
  Put(2, "c a");
  const std::string packet = Packet(index->Save());
  // The size adds up from 18 bytes ahead of the character set, 32 for its bits, 4 for the ID at
  // offset 50 and 256 for the map at 54.
  ASSERT_EQ(packet.size(), 310);
  const auto file_at = [&](size_t offset) {
    return Words(*container->NewDataFile(LoadLE<int32_t>(AsBytes(packet), offset)));
  };
  EXPECT_EQ(packet.substr(4, 2), FromHex("00 01"));
  EXPECT_THAT(file_at(6), ElementsAre(0, 2, 2, 2, 2));
  // Each slot leads to the next of its chain, 4 to 1 and 3 to 2. The file checked after this holds
  // the heads: 4 for record 2, and in entry 0 slot 3, where the slots given back begin.
  EXPECT_THAT(file_at(10), ElementsAre(0, 0, 0, 2, 1));
  EXPECT_THAT(file_at(14), ElementsAre(3, 0, 4));
  // 'a' is 97, so 'a', 'b' and 'c' are bits 1 to 3 of byte 12 of the set.
  EXPECT_EQ(packet[18 + 'a' / 8], 0b1110);
  EXPECT_EQ(packet[54 + 'B'], 'b');

  const TCharMap map = FoldMap();
  index->SetCharset({}, &map, false);
  EXPECT_TRUE(index->KeepHistory() && !index->IsModified());

  // Changes the record behind the index's back, so that Put hands over three old words where the
  // index holds two slots.
  base->records[2] = {ShortString("c a b")};
  EXPECT_THAT(Raised<AssertionError>([&] { Put(2, "a"); }),
              StartsWith("Mt for deleted - incorrect"));
  const int32_t short_packet = container->Storage()->AddPacket(AsBytes("12345678"));
  EXPECT_EQ(Raised([&] { Make<TQelIndexV01>(1, short_packet); }), "Incorrect start packet...");
}

TEST_F(CharPositionIndexTest, JournalsWhatItRemovesAndKeepsThatWhenASaveIsRefused) {
  // Both journals start with a count. Without history, one entry has record 7 and its 5 bytes of
  // text, markers included; with history, two entries have slots 1 and 2 and a word each.
  const std::pair<bool, const char*> journals[] = {
      {false, "01000000 07000000 05 6162006300"},
      {true, "02000000 01000000 02 6162 02000000 01 63"},
  };
  for (const auto& [history, journal] : journals) {
    Start(history);
    Put(7, "ab c");
    index->SetLockState(lsLocked);
    base->Put(7, {});
    const auto header_id = LoadLE<int32_t>(AsBytes(Packet(index->Save())), 50);
    const std::string header = Packet(header_id);
    EXPECT_EQ(container->NewVirtualFile(LoadLE<int32_t>(AsBytes(header), 1))->ReadAll(),
              FromHex(journal));

    Put(8, "");
    // A save is refused with this many keys added, and it must leave the header stored before as
    // it was.
    for (int32_t key = 0; key <= 0xFFFF; ++key) index->AddNumbers(key, {});
    EXPECT_THROW(index->Save(), Exception);
    EXPECT_EQ(Packet(header_id), header);
    base->UnlinkIndex(*index);
  }
}

TEST_F(CharPositionIndexTest, NeedsACallbackForOtherFieldTypes) {
  Start(false);
  const ByteView value[] = {AsBytes("\x0B")};
  const auto update = [&] { index->UpdateValues(1, kByteField, {}, value); };
  EXPECT_EQ(Raised(update), "Incorrect field type for TQelIndexV01 : 1");
  index->ValueCallback = [](uint8_t type, ByteView bytes) {
    return std::to_string(IntegerValue(type, bytes));
  };
  update();
  EXPECT_THAT(Found("11"), ElementsAre(1));
}

}  // namespace
}  // namespace rkdb
