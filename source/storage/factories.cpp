/*
 * Picks the concrete class behind each storage interface. A page storage comes first, and a packet
 * container is then created on it or opened by the signature it carries.
 */
#include "storage/factories.h"

#include "frame/conversions.h"
#include "frame/errors.h"
#include "platform/process.h"
#include "storage/packets/plain_container.h"
#include "storage/packets/safe_container.h"
#include "storage/pages/cached_page_storage.h"
#include "storage/pages/mapped_page_storage.h"
#include "storage/pages/memory_page_storage.h"

namespace rkdb {

Ref<IRkPageStorage> RkOpenPageStorage(std::string_view file_name, RkOpenMode mode,
                                      int32_t page_size) {
  // Either condition alone selects ordinary file access; mapping needs both an NT system and the
  // absence of the switch.
  if (!IsWinNT() || FindCmdLineSwitch("nomapfiles")) {
    return MakeRef<RkPageStorageOnFile>(file_name, mode, page_size);
  }
  return MakeRef<RkPageStorageMapFile>(file_name, mode, page_size);
}

Ref<IRkPageStorage> RkCreateMemPageStorage(int32_t page_size) {
  return MakeRef<RkPageStorageMem>(page_size);
}

Ref<IRkPacketStorage> RkOpenPacketStorage(const Ref<IRkPageStorage>& page_storage) {
  // Tested before the signatures, so that an empty storage gets its own message instead of passing
  // for one with an invalid header.
  RaiseIf(page_storage->GetPageCount() == 0,
          "Cannot detect type of the storage: the storage is empty");
  if (RkPacketStorageCont_01::IsOwnSignature(*page_storage)) {
    return RkPacketStorageCont_01::Open(page_storage);
  }
  // The last candidate: a storage that neither class recognises raises here, before an open is
  // tried.
  RaiseIf(!RkPacketStorageSafe::IsOwnSignature(*page_storage),
          "Cannot detect type of the storage: invalid header");
  return RkPacketStorageSafe::Open(page_storage);
}

Ref<IRkPacketStorage> RkCreatePacketStorage(const Ref<IRkPageStorage>& page_storage, bool safe,
                                            std::string_view description) {
  return safe ? RkPacketStorageSafe::CreateNew(page_storage, description)
              : RkPacketStorageCont_01::CreateNew(page_storage, description);
}

}  // namespace rkdb
