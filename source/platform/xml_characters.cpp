#include "platform/xml_characters.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "platform/format.h"
#include "platform/text.h"

namespace rkdb {
namespace {

constexpr auto kEntities = std::to_array<std::pair<std::string_view, char>>({
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
});

// In UTF-8 each byte after a character's first is the bits 10 and six bits of the code.
constexpr int kFollowerBits = 6;
constexpr uint32_t kFollowerMask = 0x3F;
constexpr uint32_t kFollowerMark = 0x80;

bool IsXmlCharacter(uint32_t code) {
  return code == '\t' || code == '\n' || code == '\r' || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

std::string EncodeUtf8(uint32_t code) {
  const size_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  std::string bytes(length, '\0');
  for (size_t i = length - 1; i > 0; --i, code >>= kFollowerBits) {
    bytes[i] = static_cast<char>(kFollowerMark | (code & kFollowerMask));
  }
  // The first of several bytes begins with as many one bits as there are bytes.
  bytes[0] = static_cast<char>(length == 1 ? code : code | (0xFF00U >> length));
  return bytes;
}

// The code of the first character, provided that `text` is UTF-8.
uint32_t DecodeUtf8(std::string_view text) {
  const auto first = static_cast<uint8_t>(text.front());
  const auto length = static_cast<size_t>(std::countl_one(first));
  uint32_t code = first & (0x7FU >> length);
  for (size_t i = 1; i < length && i < text.size(); ++i) {
    code = code << kFollowerBits | (static_cast<uint8_t>(text[i]) & kFollowerMask);
  }
  return code;
}

std::optional<std::string> ResolveCharacterCode(std::string_view digits) {
  const int base = TakePrefix(digits, "x") ? 16 : 10;
  const std::optional<uint32_t> code = ParseWhole<uint32_t>(digits, base);
  if (!code || !IsXmlCharacter(*code)) return std::nullopt;
  return EncodeUtf8(*code);
}

}  // namespace

bool IsXmlText(std::string_view text) {
  while (!text.empty()) {
    // Only a sound sequence is what its own code encodes to.
    const uint32_t code = DecodeUtf8(text);
    if (!IsXmlCharacter(code) || !TakePrefix(text, EncodeUtf8(code))) return false;
  }
  return true;
}

std::string EscapeXmlAttribute(std::string_view value) {
  std::string text;
  for (const char c : value) {
    switch (c) {
      case '&':
        text += "&amp;";
        break;
      case '<':
        text += "&lt;";
        break;
      case '"':
        text += "&quot;";
        break;
      case '\t':  // written as they are, these three would load as blanks
      case '\n':
      case '\r':
        text += Format("&#%d;", int{c});
        break;
      default:
        text += c;
    }
  }
  return text;
}

std::optional<std::string> ResolveXmlReference(std::string_view name) {
  if (TakePrefix(name, "#")) return ResolveCharacterCode(name);
  for (const auto& [entity, character] : kEntities) {
    if (entity == name) return std::string(1, character);
  }
  return std::nullopt;
}

}  // namespace rkdb
