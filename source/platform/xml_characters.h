// The characters that XML can carry, and its ways to write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rkdb {

// Whether `text` is UTF-8 and holds only characters that XML allows.
bool IsXmlText(std::string_view text);

// `value` as it is written between double quotes.
std::string EscapeXmlAttribute(std::string_view value);

// The character that "&name;" stands for, in UTF-8: `name` is one of the five entities, "#65" or
// "#x41". Nothing for any other.
std::optional<std::string> ResolveXmlReference(std::string_view name);

}  // namespace rkdb
