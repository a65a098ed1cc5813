// A small XML document model over UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rkdb {

// An element with its attributes and all that it contains.
struct XmlElement {
  // Null when the element has no such attribute.
  const std::string* FindAttribute(std::string_view attribute) const;

  // Raises `ConversionError` when `value` is not UTF-8, or holds a character that XML cannot carry.
  void SetAttribute(std::string_view attribute, std::string_view value);

  // The new last child.
  XmlElement& AppendChild(std::string_view child_name);

  // `child` is one of `children`. The text around it stays.
  void RemoveChild(const XmlElement& child);

  // The element as XML, from which `LoadXml` gets every attribute back byte for byte.
  std::string ToText() const;

  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // names and values, in order
  std::vector<XmlElement> children;

  // Text, comments and the like are not interpreted, but kept as they were written: what stands
  // before the first child, and what follows this element in its parent.
  std::string leading_markup;
  std::string trailing_markup;
};

// The root element of a document; nothing when the text is not well-formed. A document type
// declaration is passed over, so the only entities are XML's own five.
std::optional<XmlElement> LoadXml(std::string_view text);

}  // namespace rkdb
