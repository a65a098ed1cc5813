/*
 * Maps lower-case file extensions to the factories that make format objects. Registering creates
 * the map on first use, and a lookup asks the factory it finds for a new object. Clearing destroys
 * the map, so lookups give null until something registers again.
 */
#include "fulltext/formats/document_format.h"

#include <map>
#include <optional>

#include "frame/errors.h"
#include "platform/immortal.h"
#include "platform/text.h"

namespace rkdb {
namespace {

using Registry = std::map<std::string, const TTextDocumentFormatClass*>;

constinit Immortal<std::optional<Registry>> format_registry;

}  // namespace

void TTextDocumentFormatClass::Register(std::initializer_list<Variant> extensions) const {
  std::optional<Registry>& registry = *format_registry;
  if (!registry) registry.emplace();
  for (const Variant& extension : extensions) {
    RaiseIf(extension.Kind() != varString, "Invalid expression type, need string");
    // The first factory to claim an extension keeps it. Entries made before a value that raises
    // stay.
    registry->try_emplace(LowerCase(extension.ToString()), this);
  }
}

Ref<IDocumentFormat> TTextDocumentFormatClass::FindFormat(std::string_view ext) {
  const std::optional<Registry>& registry = *format_registry;
  if (!registry) return nullptr;
  if (ext.starts_with('.')) ext.remove_prefix(1);
  const auto entry = registry->find(LowerCase(ext));
  return entry == registry->end() ? nullptr : entry->second->CreateFormat(entry->first);
}

void ClearDocumentFormats() { format_registry->reset(); }

}  // namespace rkdb
