/*
 * Turns HTML into plain characters, one for each successful call of Next. ReadCharacter passes
 * markup to SkipMarkup, which leaves a blank, and ampersands to ReadEntity. These helpers share
 * next_, and each character read moves it forward by at least one, so the walk ends.
 */
#include "fulltext/formats/html_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/text.h"

namespace rkdb {
namespace {

struct NamedEntity {
  std::string_view text;
  char character;
};

constexpr auto kNamedEntities =
    std::to_array<NamedEntity>({{"&nbsp;", ' '}, {"&quot;", '"'}, {"&copy;", ' '}});
constexpr std::string_view kNumericEntity = "&#";

// Markup whose content is no text. A style tag with attributes is not among them.
struct HiddenSection {
  std::string_view opening;
  std::string_view closing;
};

constexpr auto kHiddenSections = std::to_array<HiddenSection>(
    {{"<!--", "-->"}, {"<script", "</script>"}, {"<style>", "</style>"}});

constexpr bool IsVisible(char c) { return static_cast<uint8_t>(c) > ' '; }

}  // namespace

bool HtmlReader::Next() {
  while (next_ < source_.size()) {
    const char c = ReadCharacter();
    // A blank right after a blank is dropped. character_ starts as a blank, so leading ones go
    // too.
    if (!IsVisible(c) && !IsVisible(character_)) continue;
    character_ = IsVisible(c) ? c : ' ';
    return true;
  }
  return false;
}

char HtmlReader::ReadCharacter() {
  // For markup this stays at the opening bracket, so an edge that falls on its blank is marked
  // before the tag.
  source_position_ = next_;
  switch (source_[next_]) {
    case '<':
      SkipMarkup();
      return ' ';
    case '&':
      return ReadEntity();
    default:
      return source_[next_++];
  }
}

char HtmlReader::ReadEntity() {
  if (LookingAt(kNumericEntity)) return ReadNumericEntity();
  for (const NamedEntity& entity : kNamedEntities) {
    if (!LookingAt(entity.text)) continue;
    next_ += entity.text.size();
    source_position_ = next_;
    return entity.character;
  }
  // An unknown entity is plain text: the ampersand counts as a character, and the rest is read
  // after it.
  return source_[next_++];
}

char HtmlReader::ReadNumericEntity() {
  const size_t digits = next_ + kNumericEntity.size();
  next_ = std::min(source_.find_first_not_of("0123456789", digits), source_.size());
  // The digits 65 give the letter A; digits that do not parse give a blank.
  const int32_t code = ParseInt32(source_.substr(digits, next_ - digits)).value_or(' ');
  if (LookingAt(";")) ++next_;
  source_position_ = next_;
  return static_cast<char>(code);
}

void HtmlReader::SkipMarkup() {
  for (const HiddenSection& section : kHiddenSections) {
    if (LookingAt(section.opening)) return SkipPast(section.closing);
  }
  SkipPast(">");
}

void HtmlReader::SkipPast(std::string_view closing) {
  // The search starts at the opening itself, so the closing of a comment may share the dashes of
  // its opening.
  for (; next_ < source_.size(); ++next_) {
    // A zero byte counts as the start of the closing text, which never starts with a letter.
    const char c = source_[next_];
    if (c == '\0' || (c == closing.front() && LookingAt(closing))) break;
  }
  next_ = std::min(next_ + closing.size(), source_.size());
}

bool HtmlReader::LookingAt(std::string_view text) const {
  // Near the end of the document the piece is shorter than `text`, and so does not match.
  return SameText(source_.substr(next_, text.size()), text);
}

}  // namespace rkdb
