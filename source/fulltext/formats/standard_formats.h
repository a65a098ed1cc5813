// The two formats that the library brings: HTML and plain text.
#pragma once

#include <string>
#include <string_view>

#include "fulltext/formats/document_format.h"

namespace rkdb {

// Marking keeps every tag, comment and entity, and appends one blank to the document. A marker
// that belongs before the character of an entity is written after the entity.
class HtmlDocumentFormat final : public Implements<IDocumentFormat> {
 public:
  void SetText(std::string_view text) override;
  std::string_view GetPlainText() override { return plain_text_; }
  std::string MarkRanges(ITextRanges& ranges, std::string_view marker) override;

 private:
  std::string source_;  // with the blank, which closes a range that ends the document
  std::string plain_text_;
};

class TextDocumentFormat final : public Implements<IDocumentFormat> {
 public:
  void SetText(std::string_view text) override { text_ = text; }
  std::string_view GetPlainText() override { return text_; }
  std::string MarkRanges(ITextRanges& ranges, std::string_view marker) override;

 private:
  std::string text_;
};

// The load step: "htm", "html", "shtml" and "txt".
void RegisterStandardFormats();

}  // namespace rkdb
