// The properties of a database, as the XML text in which they are stored:
//
//   <RkDB><props name="client_cbid" value="..."/>...</RkDB>
//
// An empty text holds none. Any other that is not well-formed XML with this root is refused, for
// reading as for writing.
#pragma once

#include <string>
#include <string_view>

namespace rkdb {

// The value of a property; empty when there is none.
std::string ReadProperty(std::string_view xml, std::string_view name);

// `xml` with the property set and moved to the end. Raises too for a name or value that XML cannot
// carry.
std::string WithProperty(std::string_view xml, std::string_view name, std::string_view value);

}  // namespace rkdb
