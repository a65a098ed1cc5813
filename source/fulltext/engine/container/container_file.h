#pragma once

#include <cstdint>
#include <string_view>

#include "fulltext/engine/objects/container.h"

namespace rkdb {

// How a container file is opened. The low two bits give the access, and any but `kContainerWrite`
// only reads; the bit `kContainerCreate` overrides them.
inline constexpr int32_t kContainerRead = 0;    // the file must exist
inline constexpr int32_t kContainerWrite = 2;   // made when missing
inline constexpr int32_t kContainerCreate = 4;  // made when missing, else emptied

// Maps the file and enters its container in `table` under `number`.
Ref<TAbstractPacketContainer> OpenContainerFile(uint8_t number, const Ref<TContainerTable>& table,
                                                std::string_view file_name, int32_t mode);

}  // namespace rkdb
