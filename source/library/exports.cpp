#include <rkdb/exports.h>

#include "database/table_update.h"
#include "frame/errors.h"
#include "frame/log.h"
#include "fulltext/search/relevance_marking.h"
#include "platform/process.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/objects/data_file.h"
#include "words/charset.h"

namespace rkdb {
namespace {

constexpr int32_t kDllVersion = 0x30319;

}  // namespace

Ref<IRkLogger>* Rk_SetInternalPtr2(Ref<IRkLogger>* host_logger, TGetMemRoutine host_get_mem) {
  if (host_get_mem != GetMemoryManager().GetMem) {
    DebugBreakSafe();
    ShowMessageBox("Error", "RKUTILS: MEMORY MANAGER NOT MATCH");
    Halt();
  }
  SetLoggerRef(host_logger);
  return host_logger;
}

void RkDBDataUtils(Ref<IRkDBDataUtils>& utils) { utils = MakeRef<RkDBDataUtils_impl>(); }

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

int32_t RkDBGetDllVersion() { return kDllVersion; }

}  // namespace rkdb
