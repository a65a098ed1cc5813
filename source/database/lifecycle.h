// Setting the module up, and opening, creating and compacting database files. A file name gets
// ".rkd" unless it has it. A call that fails leaves nothing open.
#pragma once

#include <rkdb/callbacks.h>
#include <rkdb/database.h>

#include <string_view>

#include "storage/packets/packet_storage.h"

namespace rkdb {

// Makes the temporary storage, which all the calls below need: in the first free file from
// `temp_path` + "01" to `temp_path` + "FF", or in memory when `temp_path` is empty.
void RkInitializeModule(std::string_view temp_path);

// A writable file that is missing or empty becomes a new, plain database.
Ref<IRkDBDatabase> RkOpenDatabase(std::string_view file_name, bool writable,
                                  const Ref<IRkDBClientCallbackProvider>& provider);

// Empties any file of that name.
Ref<IRkDBDatabase> RkCreateDatabase(std::string_view file_name, bool safe,
                                    const Ref<IRkDBClientCallbackProvider>& provider);

// Writes a plain copy. While it reads the source, nobody can write to that file, itself included.
void RkOptimiseDatabase(std::string_view src_file, std::string_view dst_file,
                        const Ref<IRkDBClientCallbackProvider>& provider);

// The database in a container; a new one when that holds none. Damage that the container passed
// over to open is logged, or named in the failure.
Ref<IRkDBDatabase> LoadDatabase(const Ref<IRkPacketStorage>& storage,
                                const Ref<IRkDBClientCallbackProvider>& provider);

}  // namespace rkdb
