/*
 * Turns a mode number into an open mode for the page storage, maps the file and wraps it in a
 * packet container for `table`; whatever fails on the way is raised again with the file name in
 * front of its message.
 */
#include "fulltext/engine/container/container_file.h"

#include "frame/errors.h"
#include "fulltext/engine/container/packet_container.h"
#include "storage/pages/mapped_page_storage.h"

namespace rkdb {
namespace {

constexpr int32_t kAccessMask = 3;

RkOpenMode OpenModeOf(int32_t mode) {
  // The create bit is tested first, so 6 creates, while 3 is not `kContainerWrite` and opens
  // read-only.
  if (mode & kContainerCreate) return omCreate;
  return (mode & kAccessMask) == kContainerWrite ? omReadWrite : omReadOnly;
}

}  // namespace

Ref<TAbstractPacketContainer> OpenContainerFile(uint8_t number, const Ref<TContainerTable>& table,
                                                std::string_view file_name, int32_t mode) {
  try {
    const auto pages = MakeRef<RkPageStorageMapFile>(file_name, OpenModeOf(mode), kPageSize);
    return MakeRef<TAbstractPacketContainer>(number, table, MakeRef<TPacketContainerV01>(pages));
  } catch (...) {
    RaiseFmt("Cannot open file \"%s\" - %s", file_name, GetExceptionMessage());
  }
}

}  // namespace rkdb
