// How a text becomes a tree of XML elements.

#include <algorithm>
#include <utility>

#include "platform/text.h"
#include "platform/xml.h"
#include "platform/xml_characters.h"

namespace rkdb {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kWhiteSpace = " \t\r\n";
// Bounds the recursion of `ReadElement`: depths 0 to 255 pass, and a deeper element makes the
// document not well-formed.
constexpr int kMaxNesting = 256;

// Every character beyond ASCII counts as a letter.
bool IsNameStart(char c) {
  // The high bit marks every byte of a multibyte character, so a name never ends inside one.
  return (UpCase(c) >= 'A' && UpCase(c) <= 'Z') || c == '_' || c == ':' || (c & 0x80) != 0;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Never leaves `LoadXml`.
struct NotWellFormed {};

void Require(bool condition) {
  if (!condition) throw NotWellFormed();
}

// A cursor over the text: each read takes characters off the front of `rest_`, and the first
// broken rule throws `NotWellFormed`. The views it hands out point into the caller's text, which
// must outlive the reader.
class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : rest_(text) {}

  XmlElement ReadDocument() {
    Take(kByteOrderMark);
    SkipIgnorable();
    if (Take("<!DOCTYPE")) SkipDocumentType();
    SkipIgnorable();
    XmlElement root = ReadElement(0);
    SkipIgnorable();
    // A second root or stray text after the first one is refused here.
    Require(rest_.empty());
    return root;
  }

 private:
  XmlElement ReadElement(int depth) {
    Require(depth < kMaxNesting && Take("<"));
    XmlElement element;
    element.name = ReadName();
    while (SkipWhiteSpace() && IsNameStart(Peek())) ReadAttribute(element);
    if (Take("/>")) return element;
    Require(Take(">"));
    // In "<a>x<b/>y</a>" the "x" becomes the leading markup of a, and the "y" the trailing markup
    // of b.
    element.leading_markup = ReadMarkup();
    // `ReadMarkup` stops only before a tag, so what follows is either this element's end or a
    // child.
    while (!Take("</")) {
      element.children.push_back(ReadElement(depth + 1));
      element.children.back().trailing_markup = ReadMarkup();
    }
    Require(ReadName() == element.name);
    SkipWhiteSpace();
    Require(Take(">"));
    return element;
  }

  void ReadAttribute(XmlElement& element) {
    const std::string_view name = ReadName();
    SkipWhiteSpace();
    // A repeated attribute name makes the document not well-formed.
    Require(!element.FindAttribute(name) && Take("="));
    SkipWhiteSpace();
    element.attributes.emplace_back(name, ReadAttributeValue());
  }

  std::string ReadAttributeValue() {
    const char quote = ReadChar();
    Require(quote == '"' || quote == '\'');
    std::string value;
    for (char c = ReadChar(); c != quote; c = ReadChar()) {
      Require(c != '<');
      // A line end of two characters becomes one blank, not two.
      if (c == '\r') Take("\n");
      if (c == '&') {
        // Added without the blank replacement below, so "&#10;" stays a line feed, as
        // `EscapeXmlAttribute` relies on.
        value += ReadReference();
      } else {
        value += kWhiteSpace.find(c) == std::string_view::npos ? c : ' ';
      }
    }
    return value;
  }

  // Goes on from the ampersand.
  std::string ReadReference() {
    std::optional<std::string> character = ResolveXmlReference(ReadUntil(";"));
    Require(character.has_value());
    return *std::move(character);
  }

  // All up to the next tag.
  std::string_view ReadMarkup() {
    // Both ends point into the same text, so the stretch between them is kept exactly as written.
    const char* start = rest_.data();
    for (;;) {
      // Comments, instructions and CDATA also begin with "<", so they must be tried before the
      // test for a tag.
      if (SkipCommentOrInstruction()) continue;
      if (Take("<![CDATA[")) {
        ReadUntil("]]>");
      } else if (Peek() == '<') {
        return {start, rest_.data()};
      } else {
        Require(!Take("]]>"));
        // The reference is checked but not replaced. At the end of the text `ReadChar` throws,
        // since an element is still open.
        if (ReadChar() == '&') ReadReference();
      }
    }
  }

  // Goes on from "<!DOCTYPE" to the bracket that closes it, past the declarations inside.
  void SkipDocumentType() {
    // Starts at 1 for the declaration's own bracket. In "<!DOCTYPE a [<!ENTITY b "c>">]>" the
    // entity raises it to 2, the quoted bracket is passed over, and the last two bring it to 0.
    for (size_t open_brackets = 1; open_brackets != 0;) {
      // Comes first because an apostrophe in a comment would otherwise open a quotation.
      if (SkipCommentOrInstruction()) continue;
      const char c = ReadChar();
      if (c == '"' || c == '\'') ReadUntil({&c, 1});
      if (c == '<') ++open_brackets;
      if (c == '>') --open_brackets;
    }
  }

  void SkipIgnorable() {
    while (SkipWhiteSpace() || SkipCommentOrInstruction()) continue;
  }

  // The XML declaration has the form of an instruction.
  bool SkipCommentOrInstruction() {
    if (Take("<!--")) {
      // Stops at the first "--", which must belong to the closing "-->"; "<!-- a--b -->" is
      // therefore refused.
      ReadUntil("--");
      Require(Take(">"));
      return true;
    }
    if (!Take("<?")) return false;
    ReadName();
    // The name must end at white space or at the close, so "<?a+?>" is refused.
    Require(SkipWhiteSpace() || rest_.starts_with("?>"));
    ReadUntil("?>");
    return true;
  }

  // True if anything was skipped, which lets callers loop on it. If only white space is left, the
  // search gives `npos` and `ReadFirst` takes it all.
  bool SkipWhiteSpace() { return !ReadFirst(rest_.find_first_not_of(kWhiteSpace)).empty(); }

  std::string_view ReadName() {
    Require(IsNameStart(Peek()));
    return ReadFirst(
        static_cast<size_t>(std::ranges::find_if_not(rest_, IsNameChar) - rest_.begin()));
  }

  // What comes before `end`, which is taken too.
  std::string_view ReadUntil(std::string_view end) {
    // When `end` is missing this takes all the rest, and the `Take` below then fails and throws.
    const std::string_view text = ReadFirst(rest_.find(end));
    Require(Take(end));
    return text;
  }

  char ReadChar() {
    Require(!rest_.empty());
    return ReadFirst(1).front();
  }

  // At most `count` characters.
  std::string_view ReadFirst(size_t count) {
    const std::string_view text = rest_.substr(0, count);
    rest_.remove_prefix(text.size());
    return text;
  }

  // The zero for the end cannot be mistaken for input, as `IsXmlText` refuses that character.
  char Peek() const { return rest_.empty() ? '\0' : rest_.front(); }
  bool Take(std::string_view prefix) { return TakePrefix(rest_, prefix); }

  std::string_view rest_;
};

}  // namespace

std::optional<XmlElement> LoadXml(std::string_view text) {
  // Checked once up front, so the reader can go byte by byte without looking at encoding again.
  if (text.empty() || !IsXmlText(text)) return std::nullopt;
  try {
    return XmlReader(text).ReadDocument();
  } catch (const NotWellFormed&) {
    return std::nullopt;
  }
}

}  // namespace rkdb
