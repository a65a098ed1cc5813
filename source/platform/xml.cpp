/*
 * Edits an element tree and writes it back as XML. Text between elements belongs to the parent's
 * `leading_markup` or to the `trailing_markup` of the child before it, so removal and output must
 * both carry it along.
 */
#include "platform/xml.h"

#include <rkdb/exceptions.h>

#include "platform/format.h"
#include "platform/xml_characters.h"

namespace rkdb {

// The pointer leads into `attributes`, so adding an attribute may invalidate it.
const std::string* XmlElement::FindAttribute(std::string_view attribute) const {
  for (const auto& [attribute_name, value] : attributes) {
    if (attribute_name == attribute) return &value;
  }
  return nullptr;
}

void XmlElement::SetAttribute(std::string_view attribute, std::string_view value) {
  // Checked before any change, so a refused value leaves the element as it was.
  if (!IsXmlText(value)) {
    throw ConversionError(Format(
        "XML cannot carry this %s: it is not UTF-8, or holds a control character", attribute));
  }
  for (auto& [attribute_name, old_value] : attributes) {
    if (attribute_name != attribute) continue;
    old_value = value;
    return;
  }
  attributes.emplace_back(attribute, value);
}

XmlElement& XmlElement::AppendChild(std::string_view child_name) {
  // The reference lasts only until `children` next grows or shrinks.
  XmlElement& child = children.emplace_back();
  child.name = child_name;
  return child;
}

void XmlElement::RemoveChild(const XmlElement& child) {
  // The address gives the index, so a copy of the child will not do.
  const auto place = children.begin() + (&child - children.data());
  std::string& before = place == children.begin() ? leading_markup : place[-1].trailing_markup;
  // The two texts must not join into "]]>".
  if (before.ends_with(']')) before.replace(before.size() - 1, 1, "&#93;");
  before += child.trailing_markup;
  // Last, because erasing ends the life of what `child` refers to.
  children.erase(place);
}

std::string XmlElement::ToText() const {
  std::string text = '<' + name;
  for (const auto& [attribute_name, value] : attributes) {
    text += Format(" %s=\"%s\"", attribute_name, EscapeXmlAttribute(value));
  }
  if (children.empty() && leading_markup.empty()) return text + "/>";
  text += '>' + leading_markup;
  // A child does not write its own trailing text; its parent does.
  for (const XmlElement& child : children) text += child.ToText() + child.trailing_markup;
  return text + "</" + name + '>';
}

}  // namespace rkdb
