// The container of the older engine's temporary objects. It lies on the temporary storage, and all
// threads share it. An object in it that is dropped unsaved leaves nothing behind.
#pragma once

#include <rkdb/bit_array.h>

#include "fulltext/engine/objects/bit_id.h"
#include "fulltext/engine/objects/container.h"
#include "fulltext/engine/objects/virtual_file.h"

namespace rkdb {

// Makes the container unless it exists; to be called once the temporary storage does.
void InitTempContainer();
void FreeTempContainer();

// Raises "TmpContainer is NULL" before `InitTempContainer`, as do all of the following.
Ref<TAbstractPacketContainer> TempContainer();

Ref<BitID> NewTempBitID();
Ref<VirtualFile> NewTempVirtualFile();

// A temporary copy; null for null.
Ref<BitID> TempBitIDFrom(const Ref<IRkBitArray>& bits);
Ref<BitID> CopyToTempBitID(const Ref<BitID>& source);

}  // namespace rkdb
