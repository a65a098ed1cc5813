#pragma once

#include <cstddef>
#include <string_view>

namespace rkdb {

// Walks over the plain text of an HTML document, in time linear in the document. Every run of
// white space, tags, comments, scripts and styles is one blank, and none comes first. Nothing is
// malformed to it: whatever is left unclosed takes the rest of the document.
class HtmlReader {
 public:
  explicit HtmlReader(std::string_view source) : source_(source) {}

  // Moves to the next plain character; false at the end of the document.
  bool Next();

  char Character() const { return character_; }

  // Where the character stands in the document; for one that an entity gives, just past the entity.
  size_t SourcePosition() const { return source_position_; }

 private:
  char ReadCharacter();
  char ReadEntity();
  char ReadNumericEntity();
  void SkipMarkup();
  void SkipPast(std::string_view closing);

  // Whether the unread text starts with `text`, in any letter case.
  bool LookingAt(std::string_view text) const;

  std::string_view source_;
  size_t next_ = 0;  // the first unread character; never beyond the end
  char character_ = ' ';
  size_t source_position_ = 0;
};

}  // namespace rkdb
