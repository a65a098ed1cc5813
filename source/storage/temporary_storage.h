// The container in which every temporary bit array and data file of the process lives. It is set
// once, before other threads use the library, and cleared at unload.
#pragma once

#include "storage/packets/packet_storage.h"

namespace rkdb {

void RkSetTemporaryPacketStorage(Ref<IRkPacketStorage> storage);

// Null before the module is initialised, unless `check` asks to raise instead.
const Ref<IRkPacketStorage>& RkGetTemporaryPacketStorage(bool check);

// Raises before the module is initialised.
void RkCheckTemporaryPacketStorage();

}  // namespace rkdb
