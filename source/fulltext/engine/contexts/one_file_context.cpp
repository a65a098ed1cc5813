/*
 * Attaches further container files to the context's table, and keeps its character set in a
 * virtual file that the root cell `kSettingsRoot` names.
 */
#include "fulltext/engine/contexts/one_file_context.h"

#include "frame/errors.h"

namespace rkdb {

Ref<TAbstractPacketContainer> TOneFileContextV01::OpenContainer(uint8_t number,
                                                                const std::string& file_name,
                                                                int32_t mode) {
  RaiseIf(number == 0, "use OpenTempContainer to open temporary container");
  // Checked before the file is opened, since a create mode would already have emptied it.
  RaiseFmtIf(Containers()->GetContainer(number) != nullptr, "Container is allready assigned: %d",
             number);
  Ref<TAbstractPacketContainer> container =
      OpenContainerFile(number, Containers(), file_name, mode);
  KeepOpen(container);
  return container;
}

RkCharset TOneFileContextV01::LoadSettings(const RkCharset& defaults) {
  const Ref<VirtualFile> file = Container()->NewVirtualFile(Container()->GetRoot(kSettingsRoot));
  if (file->GetSize() != 0) {
    StoredCharset stored;
    file->Read(0, stored);
    return LoadCharset(stored);
  }
  // A writable context fixes the defaults now, so later calls return these whatever they pass. The
  // root cell reaches the file only with the next commit.
  if (!IsReadOnly()) {
    file->Write(0, StoreCharset(defaults));
    Container()->SetRoot(kSettingsRoot, file->Save());
  }
  return defaults;
}

}  // namespace rkdb
