/*
 * Reads and edits named values that are kept as child elements of an XML root. Both public
 * functions parse the whole text through `LoadRoot` and keep nothing between calls; an edit
 * returns a new text and leaves the given one as it was.
 */
#include "database/properties.h"

#include <optional>

#include "frame/errors.h"
#include "platform/xml.h"

namespace rkdb {
namespace {

constexpr std::string_view kNoProperties = "<RkDB/>";
constexpr std::string_view kRootElement = "RkDB";
constexpr std::string_view kPropertyElement = "props";
constexpr std::string_view kNameAttribute = "name";
constexpr std::string_view kValueAttribute = "value";

XmlElement LoadRoot(std::string_view xml) {
  std::optional<XmlElement> root = LoadXml(xml.empty() ? kNoProperties : xml);
  RaiseIf(!root || root->name != kRootElement, "Invalid property XML");
  return *std::move(root);
}

// Skips elements with another tag or without a name. Among duplicates the first one wins. The
// pointer leads into `root`, so it must not be used after that child is removed.
const XmlElement* FindProperty(const XmlElement& root, std::string_view name) {
  for (const XmlElement& child : root.children) {
    const std::string* child_name = child.FindAttribute(kNameAttribute);
    if (child.name == kPropertyElement && child_name && *child_name == name) return &child;
  }
  return nullptr;
}

}  // namespace

std::string ReadProperty(std::string_view xml, std::string_view name) {
  const XmlElement root = LoadRoot(xml);
  const XmlElement* property = FindProperty(root, name);
  const std::string* value = property ? property->FindAttribute(kValueAttribute) : nullptr;
  // A missing property, a missing value attribute and a stored empty value all look the same to
  // the caller.
  return value ? *value : std::string();
}

std::string WithProperty(std::string_view xml, std::string_view name, std::string_view value) {
  XmlElement root = LoadRoot(xml);
  while (const XmlElement* old = FindProperty(root, name)) root.RemoveChild(*old);
  // The loop has removed every duplicate, so exactly one element of this name remains. Setting `a`
  // in a text that lists `a`, `b` gives `b`, `a`.
  XmlElement& property = root.AppendChild(kPropertyElement);
  property.SetAttribute(kNameAttribute, name);
  property.SetAttribute(kValueAttribute, value);
  return root.ToText();
}

}  // namespace rkdb
