// The properties of a database, as the XML text in which they are stored:
//
//   <RkDB><props name="client_cbid" value="..."/>...</RkDB>
#pragma once

#include <string>
#include <string_view>

namespace rkdb {

// The value of a property; empty when there is none, or when `xml` is no such text.
std::string ReadProperty(std::string_view xml, std::string_view name);

// `xml`, which may be empty, with the property set and moved to the end. Raises when it is no such
// text, and for a name or value that XML cannot carry.
std::string WithProperty(std::string_view xml, std::string_view name, std::string_view value);

}  // namespace rkdb
