// How the rest of the library obtains storages without naming their classes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file.h"
#include "storage/packets/packet_storage.h"
#include "storage/pages/page_storage.h"

namespace rkdb {

// Maps the file, unless the command line has the switch "nomapfiles".
Ref<IRkPageStorage> RkOpenPageStorage(std::string_view file_name, RkOpenMode mode,
                                      int32_t page_size);

Ref<IRkPageStorage> RkCreateMemPageStorage(int32_t page_size);

// The container that `page_storage` holds, plain or safe.
Ref<IRkPacketStorage> RkOpenPacketStorage(const Ref<IRkPageStorage>& page_storage);

// A new container on an empty, writable storage.
Ref<IRkPacketStorage> RkCreatePacketStorage(const Ref<IRkPageStorage>& page_storage, bool safe,
                                            std::string_view description);

}  // namespace rkdb
