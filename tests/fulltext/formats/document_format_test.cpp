/*
 * Finds document formats by extension, gives them text and compares the plain text and the
 * marked-up document that come back. Load picks the format and sets its text, and PlainTextOf
 * narrows that to HTML. ListedRanges hands fixed ranges to MarkRanges, while the bounds test
 * drives HtmlReader directly.
 */
#include "fulltext/formats/document_format.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fulltext/formats/html_reader.h"
#include "fulltext/formats/standard_formats.h"
#include "support/expectations.h"

namespace rkdb {
namespace {

using namespace std::string_literals;

using RangeList = std::vector<std::pair<int32_t, int32_t>>;

class ListedRanges final : public Implements<ITextRanges> {
 public:
  explicit ListedRanges(RangeList ranges) : ranges_(std::move(ranges)) {}

  int32_t GetCount() override { return static_cast<int32_t>(ranges_.size()); }
  bool GetRange(int32_t index, int32_t& start, int32_t& length) override {
    if (index >= GetCount()) return false;
    std::tie(start, length) = ranges_[index];
    return true;
  }

 private:
  RangeList ranges_;
};

Ref<IDocumentFormat> Load(std::string_view ext, std::string_view document) {
  // The result is used unchecked, so the extension must be a registered one.
  Ref<IDocumentFormat> format = TTextDocumentFormatClass::FindFormat(ext);
  format->SetText(document);
  return format;
}

std::string PlainTextOf(std::string_view html) {
  // The copy is made while the temporary format is still alive, so the result does not depend on
  // it.
  return std::string(Load("html", html)->GetPlainText());
}

TEST(DocumentFormatTest, FindsFormatsByExtension) {
  for (const char* ext : {"htm", ".HTML", "sHtml"})
    EXPECT_EQ(Load(ext, "<a>b")->GetPlainText(), "b");
  for (const char* ext : {"txt", ".TXT"}) EXPECT_EQ(Load(ext, "<a>b")->GetPlainText(), "<a>b");
  // One leading dot is dropped and no more: ".HTML" is found, "..htm" is not.
  for (const char* ext : {"doc", "..htm", ".", ""}) {
    EXPECT_FALSE(TTextDocumentFormatClass::FindFormat(ext)) << ext;
  }
}

TEST(DocumentFormatTest, RegistersNewExtensionsUpToAValueThatIsNoString) {
  struct NoteFormat final : TTextDocumentFormatClass {
    Ref<IDocumentFormat> CreateFormat(std::string_view) const override {
      return MakeRef<TextDocumentFormat>();
    }
  };
  static constexpr NoteFormat kNotes;
  EXPECT_EQ(Raised([] {
              // The names are taken from left to right. NOTE is registered, html keeps the format
              // it had, 7 raises, and memo after it is never reached.
              kNotes.Register({"NOTE", "html", 7, "memo"});
            }),
            "Invalid expression type, need string");
  EXPECT_TRUE(TTextDocumentFormatClass::FindFormat("note"));
  EXPECT_FALSE(TTextDocumentFormatClass::FindFormat("memo"));
  EXPECT_EQ(PlainTextOf("<a>b"), "b");
}

TEST(DocumentFormatTest, ReducesHtmlToPlainText) {
  // 321 is 256 + 65 and comes out as A, whereas 2147483713 is 2^31 + 65 and comes out as a space.
  // The last case needs its s suffix, since a plain literal would end at the first zero byte.
  const std::pair<std::string, std::string> kCases[] = {
      {"<p>Hello</p>", "Hello "},
      {" \t a\r\n<br><br> \xE9", "a \xE9"},
      {"&#65;&#66x&#;y&#8212;z&#0000000000321;", "ABx y zA"},
      {"a&#2147483713;b&#-65;", "a b -65;"},
      {"a&NBSP;&copy;b&Quot;&amp;&nbsp", "a b\"&amp;&nbsp"},
      {"a<!-- <b> -- -->b<!-->c", "a b c"},
      {"a<SCRIPT src=x>1<2</b></Script>b", "a b"},
      {"a<style>p{}</STYLE>b<style type=x>c</style>", "a b c "},
      {"a<b c", "a "},
      {"a<script>b</script", "a "},
      {"a\0b<i\0c<!--\0..d<style>\0e"s, "a b c d "},
  };
  for (const auto& [html, plain] : kCases) EXPECT_EQ(PlainTextOf(html), plain) << html;
}

TEST(DocumentFormatTest, HtmlCutAnywhereIsReadWithinItsBounds) {
  const std::string whole = "a&#65;&nbsp;<!--\0-->b<script>\0</script><style>c</style><i\0>d"s;
  for (size_t size = 0; size <= whole.size(); ++size) {
    // A block of the exact size, so that a sanitizer sees a read beyond it.
    const std::vector<char> cut(whole.data(), whole.data() + size);
    // At size 0 the vector may give a null pointer, so the reader must cope with an empty view of
    // that kind.
    for (HtmlReader reader({cut.data(), size}); reader.Next();) {
      ASSERT_LE(reader.SourcePosition(), size);
    }
  }
}

TEST(DocumentFormatTest, HostileHtmlTakesOnePass) {
  // A reader that searched to the end again from each opening would take quadratic time: "<!--"
  // alone gives 500,000 openings in 2,000,000 bytes.
  for (const std::string& piece : {"<!--"s, "<script></scrip"s, "<style>\0......."s, "<\0"s}) {
    std::string html;
    while (html.size() < 2'000'000) html += piece;
    EXPECT_EQ(PlainTextOf(html), "");
  }
}

TEST(DocumentFormatTest, WrapsRangesInTheMarker) {
  // What precedes the first \1 of a marker goes before the range and the rest after it; without a
  // \1 the whole marker follows the range. A range that starts below zero or before the end of the
  // last one marked is skipped, so after {0, 2} the range {0, 3} is dropped and {2, 0} still gives
  // "[]". A length of INT32_MAX must be clipped without overflowing start + length.
  const struct {
    const char* ext;
    const char* document;
    RangeList ranges;
    const char* marker;
    const char* marked;
  } kCases[] = {
      {"txt", "one two", {{0, 3}, {4, 3}}, "[\1]\1", "[one]\1 [two]\1"},
      {"txt", "one two", {{0, 3}}, "!", "one! two"},
      {"txt",
       "one two",
       {{-1, 2}, {0, 2}, {0, 3}, {1, 5}, {2, 0}, {2, 1}},
       "[\1]",
       "[on][][e] two"},
      {"txt", "one two", {{4, INT32_MAX}}, "[\1]", "one [two]"},
      {"htm", "one two", {{-1, 2}, {0, 2}, {0, 3}, {2, 0}, {2, 1}}, "[\1]", "[on][][e] two "},
      {"htm", "<b>one</b>\n two", {{0, 3}, {4, 3}}, "[\1]", "<b>[one]</b>\n [two] "},
      {"htm", "one&nbsp;&#116;wo<i", {{0, 3}, {4, 3}}, "[\1]", "[one&nbsp;]&#116;[wo]<i "},
      {"htm", "<p>one", {}, "[\1]", "<p>one "},
      {"htm", "one ", {{0, 4}, {9, 1}}, "[\1]", "[one  ]"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Load(c.ext, c.document)->MarkRanges(*MakeRef<ListedRanges>(c.ranges), c.marker),
              c.marked);
  }
}

}  // namespace
}  // namespace rkdb
