// The eleven functions of librkdbcore.so. They report failures by exceptions.
#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/callbacks.h>
#include <rkdb/data_file.h>
#include <rkdb/database.h>
#include <rkdb/logger.h>
#include <rkdb/memory.h>
#include <rkdb/table.h>

#include <cstdint>
#include <string>
#include <string_view>

#define RKDB_EXPORT extern "C" __attribute__((visibility("default")))

namespace rkdb {

// How `RkDBCreate` makes a database.
struct TRkDBCreateOptions {
  bool Safe = false;                            // reopen at the last `Flush` after a crash
  std::string ClientCbId{};                     // unless empty, the property "client_cbid"
  Ref<IRkDBClientCallbackProvider> Provider{};  // may be null
};

// Registers the host's logger variable and returns it. The variable is read afresh for each line,
// so it must outlive the host's use of the library; null unregisters it. `host_get_mem` is the
// host's `GetMemoryManager().GetMem`: when the two sides do not share one heap, the process stops.
RKDB_EXPORT Ref<IRkLogger>* Rk_SetInternalPtr2(Ref<IRkLogger>* host_logger,
                                               TGetMemRoutine host_get_mem);

// A new object that makes and applies table updates.
RKDB_EXPORT void RkDBDataUtils(Ref<IRkDBDataUtils>& utils);

// Writes a compact copy of a database, always a plain one, to another file.
RKDB_EXPORT void RkDBOptimise(std::string_view src_file, std::string_view dst_file,
                              const Ref<IRkDBClientCallbackProvider>& provider);

// A new, empty object in the temporary storage.
RKDB_EXPORT void RkAllocDataFile(Ref<IRkDataFile>& file);
RKDB_EXPORT void RkAllocBitArray(Ref<IRkBitArray>& array);

// Gives `document` with each word that matches a word of `query` wrapped in `marker`, whose first
// character of code 1 stands for the word. The formats are "txt", "htm", "html" and "shtml"; any
// other name leaves `result` untouched, and a search that fails leaves the document's plain text
// there.
RKDB_EXPORT void RkDBMarkDocumentRelevance(std::string_view document, std::string_view format_name,
                                           std::string_view query, std::string_view marker,
                                           std::string& result);

// Says what words are made of, for marking and for the string indexes created from now on.
// The i-th of `letters` is written as the i-th of `map1` and folds to the i-th of `map2`; the
// characters of `extra` may stand inside a word. Call it before other threads use the library.
RKDB_EXPORT void RkDBSetDefaultCharset(const char* letters, const char* map1, const char* map2,
                                       const char* extra);

// Creates a database, emptying any file of that name. ".rkd" is appended unless it is there.
// Like `RkDBOpen`, it first releases what `db` holds, which may thus be the same file.
RKDB_EXPORT void RkDBCreate(std::string_view file_name, const TRkDBCreateOptions& options,
                            Ref<IRkDBDatabase>& db);

// Opens a database. A writable one excludes every other open, and is created when missing.
RKDB_EXPORT void RkDBOpen(std::string_view file_name, bool writable,
                          const Ref<IRkDBClientCallbackProvider>& provider, Ref<IRkDBDatabase>& db);

// Sets up the temporary storage: in a file named `temp_path` plus two digits, or in memory when
// `temp_path` is empty. Call it once, before anything is opened, allocated or marked; a later call
// only logs, so one that fails cannot be repeated.
RKDB_EXPORT void RkDBInitialize(std::string_view temp_path);

// The library's version number.
RKDB_EXPORT int32_t RkDBGetDllVersion();

}  // namespace rkdb
