// Document formats: from a document to its plain text, and back with stretches of it marked.
#pragma once

#include <rkdb/object.h>
#include <rkdb/variant.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rkdb {

// Stretches of a plain text, sorted by their 0-based start.
class ITextRanges : public virtual IInterface {
 public:
  virtual int32_t GetCount() = 0;

  // False, 0 and 0 outside the list.
  virtual bool GetRange(int32_t index, int32_t& start, int32_t& length) = 0;
};

// One document in one format, seen as its plain text, in which the ranges are counted.
class IDocumentFormat : public virtual IInterface {
 public:
  // Takes a copy of the document, in place of any earlier one.
  virtual void SetText(std::string_view text) = 0;

  // Valid until the next `SetText`.
  virtual std::string_view GetPlainText() = 0;

  // The document with each range wrapped in `marker`, whose first character of code 1 stands for
  // the range; a marker without one follows the range. A range that starts before the end of the
  // one marked last is left out.
  virtual std::string MarkRanges(ITextRanges& ranges, std::string_view marker) = 0;
};

// Makes the format objects of one kind, and keeps the registry of all kinds by file extension.
// The registry has no lock: it changes only at load and unload.
class TTextDocumentFormatClass {
 public:
  virtual Ref<IDocumentFormat> CreateFormat(std::string_view ext) const = 0;

  // Enters this factory, which must be a constant, for each extension that has none yet. Raises at
  // the first value that is not a string.
  void Register(std::initializer_list<Variant> extensions) const;

  // A new format object for an extension in any letter case, with or without its full stop; null
  // when none is registered.
  static Ref<IDocumentFormat> FindFormat(std::string_view ext);

 protected:
  ~TTextDocumentFormatClass() = default;
};

// The unload step.
void ClearDocumentFormats();

}  // namespace rkdb
