/*
 * Supplies sorts with streams for their overflow: in memory while no folder is set, otherwise
 * files under unused names in that folder. `NewQelSort` gives the sort a function instead of a
 * stream, so the folder is looked up whenever a stream is requested.
 */
#include "fulltext/engine/temp_stream.h"

#include "frame/errors.h"
#include "fulltext/engine/qel_lock.h"
#include "platform/guid.h"
#include "platform/immortal.h"

namespace rkdb {
namespace {

constexpr uint32_t kNameCount = 65535;

// Null while there is none.
constinit Immortal<std::unique_ptr<std::string>> temp_stream_folder;

// A random name that no file has.
std::string FreeFileName(std::string_view folder, std::string_view tag) {
  Guid random = CreateGuid();
  const uint32_t first = LoadLE<uint16_t>(BytesOf(random));
  // Starts at a random number and wraps around, trying each of the 65535 names once: after 65534
  // comes 0.
  for (uint32_t number = first; number < first + kNameCount; ++number) {
    std::string name = Format("%s_qel_%s%.4x.tmp", folder, tag, number % kNameCount);
    if (!FileExists(name)) return name;
  }
  RaiseFmt("No free name for a temporary file in %s", folder);
}

}  // namespace

// The function try block is needed to catch what the base class constructor throws.
TTempFileStream::TTempFileStream(std::string_view name) try : TFileStream(name, omTemporary) {
} catch (const OSError&) {
  RaiseAssertion(Format("Cannot create file: %s", name), __FILE__, __LINE__);
}

std::string TempStreamFolder() {
  const QelLock lock;
  return *temp_stream_folder ? **temp_stream_folder : "";
}

void SetTempStreamFolder(std::string_view folder) {
  const QelLock lock;
  *temp_stream_folder = folder.empty() ? nullptr : std::make_unique<std::string>(folder);
}

std::unique_ptr<TStream> CreateTempStream(std::string_view tag, bool delete_on_close) {
  // Held from the search for a name until the file exists, so that two threads here do not choose
  // the same one. `TempStreamFolder` takes the lock again inside this hold.
  const QelLock lock;
  const std::string folder = TempStreamFolder();
  if (folder.empty()) return std::make_unique<TMemoryStream>();
  const std::string name = FreeFileName(folder, tag);
  if (delete_on_close) return std::make_unique<TTempFileStream>(name);
  return std::make_unique<TFileStream>(name, omCreate);
}

std::unique_ptr<TWin32Sort> NewQelSort(SortKey key1, SortKey key2) {
  return std::make_unique<TWin32Sort>(
      key1, key2, [](std::string_view tag) { return CreateTempStream(tag, true); });
}

}  // namespace rkdb
