/*
 * Gives the host its entry points, most of which pass straight on to the modules that do the work.
 * New objects go back through reference parameters. RkDBInitialize does its work once and sets up
 * the temporary container, while Rk_SetInternalPtr2 ties the library to the host's logger after
 * checking that both sides share one memory manager.
 */
#include <rkdb/exports.h>

#include <utility>

#include "database/lifecycle.h"
#include "database/table_update.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "fulltext/engine/objects/temp_container.h"
#include "fulltext/search/relevance_marking.h"
#include "platform/process.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/objects/data_file.h"
#include "words/charset.h"

namespace rkdb {
namespace {

constexpr int32_t kDllVersion = 0x30319;

constinit bool db_initialized = false;

}  // namespace

Ref<IRkLogger>* Rk_SetInternalPtr2(Ref<IRkLogger>* host_logger, TGetMemRoutine host_get_mem) {
  // A block allocated on one side may be freed on the other, so both need the same manager.
  // Comparing the address of the allocation routine shows whether they have it.
  if (host_get_mem != GetMemoryManager().GetMem) {
    DebugBreakSafe();
    ShowMessageBox("Error", "RKUTILS: MEMORY MANAGER NOT MATCH");
    Halt();
  }
  // Unloading the library sets this back to null.
  SetLoggerRef(host_logger);
  return host_logger;
}

void RkDBDataUtils(Ref<IRkDBDataUtils>& utils) { utils = MakeRef<RkDBDataUtils_impl>(); }

void RkDBOptimise(std::string_view src_file, std::string_view dst_file,
                  const Ref<IRkDBClientCallbackProvider>& provider) {
  RkOptimiseDatabase(src_file, dst_file, provider);
}

void RkAllocDataFile(Ref<IRkDataFile>& file) { file = RkAllocTemporaryDataFile(); }

void RkAllocBitArray(Ref<IRkBitArray>& array) { array = RkAllocTemporaryBitArray(); }

void RkDBMarkDocumentRelevance(std::string_view document, std::string_view format_name,
                               std::string_view query, std::string_view marker,
                               std::string& result) {
  MarkDocumentRelevance(document, format_name, query, marker, RkDefaultCharset(), result);
}

void RkDBSetDefaultCharset(const char* letters, const char* map1, const char* map2,
                           const char* extra) {
  RaiseIf(!letters || !map1 || !map2 || !extra, "RkDBSetDefaultCharset: a text is missing");
  SetDefaultCharset(letters, map1, map2, extra);
}

void RkDBCreate(std::string_view file_name, const TRkDBCreateOptions& options,
                Ref<IRkDBDatabase>& db) {
  // Lets go of the caller's old database before the new one is made, since it may hold the same
  // file. If the creation raises, the caller is left with null.
  db = nullptr;
  db = RkCreateDatabase(file_name, options.Safe, options.Provider);
  if (!options.ClientCbId.empty()) db->SetProperty("client_cbid", options.ClientCbId);
}

void RkDBOpen(std::string_view file_name, bool writable,
              const Ref<IRkDBClientCallbackProvider>& provider, Ref<IRkDBDatabase>& db) {
  db = nullptr;
  db = RkOpenDatabase(file_name, writable, provider);
}

void RkDBInitialize(std::string_view temp_path) {
  // The flag is set before the work starts, so a call that raises counts too, and later calls only
  // log and return.
  if (std::exchange(db_initialized, true)) {
    return RkLogMsg(llError, "RkDBInitialize allready called");
  }
  RkInitializeModule(temp_path);
  InitTempContainer();
}

int32_t RkDBGetDllVersion() { return kDllVersion; }

}  // namespace rkdb
