// What happens as the library is loaded and unloaded.

#include <array>
#include <cstddef>

#include "database/database.h"
#include "database/index/bit_index.h"
#include "database/index/hash_index.h"
#include "database/index/string_index.h"
#include "database/index/usual_index.h"
#include "database/index_collection.h"
#include "database/table/table.h"
#include "frame/conversions.h"
#include "frame/log.h"
#include "frame/shared_heap.h"
#include "fulltext/engine/bases/memo_handler.h"
#include "fulltext/engine/bases/record_base.h"
#include "fulltext/engine/code_pages.h"
#include "fulltext/engine/indexes/bit_index.h"
#include "fulltext/engine/indexes/char_position_index.h"
#include "fulltext/engine/indexes/hashed_bit_storage.h"
#include "fulltext/engine/indexes/integer_cache.h"
#include "fulltext/engine/indexes/linear_bit_storage.h"
#include "fulltext/engine/indexes/usual_index.h"
#include "fulltext/engine/objects/qel_registry.h"
#include "fulltext/engine/objects/temp_container.h"
#include "fulltext/engine/temp_stream.h"
#include "fulltext/formats/standard_formats.h"
#include "fulltext/search/doc_id_recoder.h"
#include "fulltext/search/text_index_charset.h"
#include "remote/provider.h"
#include "storage/bitsets/bit_storage.h"
#include "storage/bitsets/page_cache.h"
#include "storage/bitsets/persist_bit_array.h"
#include "storage/global_lock.h"
#include "storage/objects/data_file.h"
#include "storage/objects/persist_registry.h"
#include "storage/temporary_storage.h"
#include "words/charset.h"

namespace rkdb {
namespace {

// Either half may be null.
struct LoadStep {
  // Plain function pointers let the table be a compile-time constant, ready before any constructor
  // has run. RkLoadLibrary needs that, as it runs ahead of ordinary global constructors.
  void (*load)();
  void (*unload)();
};

// A step may rely on those above it, at unload too. The shared heap must come first.
constexpr auto kLoadSteps = std::to_array<LoadStep>({
    {InitSharedHeap, FinalizeSharedHeap},
    {DetectOperatingSystem, [] { SetLoggerRef(nullptr); }},
    {nullptr, RkClearPersistFactories},
    {RkRegisterPersistClasses<RkPersistBitArray>, nullptr},
    {[] { RkCreateBitPageCache(kBitPageCacheSlots); }, RkFreeBitPageCache},
    {RkRegisterPersistClasses<RkPersistDataFile>, nullptr},
    {nullptr, [] { RkSetTemporaryPacketStorage(nullptr); }},
    {RkRegisterPersistClasses<RkPersistBitStorage>, nullptr},
    {RkRegisterPersistClasses<RkPersistStructInfo, RkPersistRecStorage, RkPersistTable,
                              RkPersistTableDetailed>,
     nullptr},
    {RkRegisterPersistClasses<RkStringIndex, RkUsualIndex, RkHashIndex, RkBitIndex>, nullptr},
    {RkRegisterPersistClasses<RkPersistDatabase, RkPersistDatabaseIndexes>, nullptr},
    {InitBlankDateText, [] { SetTempStreamFolder(""); }},
    {RegisterQelClasses<VirtualFile, BitID>, FreeTempContainer},
    {RegisterStandardFormats, ClearDocumentFormats},
    {RegisterQelClasses<TBitStorageLinear, TBitStorageHashe>, nullptr},
    {RegisterQelClasses<TBitIndexV01, TBitIndCtV01, TQelIndexV01>, nullptr},
    {RegisterQelClasses<TAbstractBaseV01, TMemoHndlV01, TIntCasheV01, TUsualIndV01, TUsualCntV01>,
     nullptr},
    {RegisterQelClasses<TDocIdRecoder>, nullptr},
    {InitTextIndexCharset, nullptr},
    {[] { SetRMIProvider(MakeRef<RkDBRMIProviderFunctions>()); }, [] { SetRMIProvider(nullptr); }},
    {InitDefaultCharset, nullptr},
});

// Counts the steps that have completed, and so is also the index of the next one to load.
constinit size_t steps_loaded = 0;

}  // namespace

// These run before the constructors of the host's globals and after their destructors, whether the
// library is linked or opened later: so a global may hold a database until the process exits.

extern "C" [[gnu::constructor(101)]] void RkLoadLibrary() {
  for (const LoadStep& step : kLoadSteps) {
    // A host that links host_start.cpp calls InitSharedHeap from its own constructor as well, with
    // the same priority.
    if (step.load) step.load();
    // A step without a load half is counted too, or its unload half would be passed over.
    ++steps_loaded;
  }
}

extern "C" [[gnu::destructor(101)]] void RkUnloadLibrary() {
  // Held through all the steps, and released only after the last of them has finalized the shared
  // heap.
  const RkGlobalLock lock;
  while (steps_loaded != 0) {
    // Steps are undone in reverse. With all 21 loaded, the first index is 20, InitDefaultCharset,
    // which has nothing to undo; then 19 takes back the RMI provider, and 0 ends with the shared
    // heap. RkClearPersistFactories stands above the registrations, so it runs after every step
    // that may still need a factory. Counting down before the call keeps a step from being run
    // twice.
    const LoadStep& step = kLoadSteps[--steps_loaded];
    // The logger is taken away by the second entry of the table, so the steps below it are undone
    // while it is still set.
    if (step.unload) RunOrLog("Unloading", step.unload);
  }
}

}  // namespace rkdb
