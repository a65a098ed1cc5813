// The sample database's file is patched and its checksums are repaired. It is then read, searched,
// copied and changed.
#include "database/lifecycle.h"
#include "page_patches.h"
#include "sample_database.h"
#include "storage/factories.h"
#include "storage/pages/cached_page_storage.h"
#include "storage/pages/signed_header.h"
#include "storage/pages/transacted_page_storage.h"
#include "support/temp_dir.h"
#include "target.h"

namespace rkdb {
namespace {

// Bits that combine into the values 0 to 7. `kBelowTransactions` counts only together with
// `kSafe`, so 2 patches the same way as 0.
enum Option : uint8_t {
  kSafe = 1,
  kBelowTransactions = 2,  // the patches go to a safe file's physical pages, its headers and map
  kUnmapped = 4,
  kOptionValues = 8,
};

constexpr size_t kStartPageSize = 2385;
constexpr size_t kTransactionHeaderSize = kPageSize / 2;

void PatchContainer(IRkPageStorage& pages, const std::vector<Patch>& patches) {
  ApplyPatches(pages, 1, patches);
  // Comes after the patches, since they may hit page 0 and a stale checksum would give the damage
  // away at once.
  StoreChecksum(LockedPage(pages, 0, kForWriting).bytes().first(kStartPageSize));
}

void PatchTransactions(IRkPageStorage& pages, const std::vector<Patch>& patches) {
  // With the page count as first page, no page is searched for records, and each patch goes to a
  // whole page.
  ApplyPatches(pages, pages.GetPageCount(), patches);
  const LockedPage headers(pages, 0, kForWriting);
  // Page 0 has a header in each half, with a checksum of its own.
  StoreChecksum(headers.bytes().first(kTransactionHeaderSize));
  StoreChecksum(headers.bytes().last(kTransactionHeaderSize));
}

std::string DamagedImage(const PatchInput& input) {
  const Ref<IRkPageStorage> pages = PagesOf(SampleImage(input.options & kSafe));
  if (!(input.options & kSafe)) {
    PatchContainer(*pages, input.patches);
  } else if (input.options & kBelowTransactions) {
    PatchTransactions(*pages, input.patches);
  } else {
    // The patches see the pages as the transactions present them. The wrapper is a temporary that
    // ends with this statement, before the physical pages are copied below.
    PatchContainer(*MakeRef<RkTransactedPageStorage>(pages), input.patches);
  }
  return ImageOf(*pages);
}

Ref<IRkDBDatabase> Open(const std::string& path, bool writable, bool unmapped) {
  if (!unmapped) return RkOpenDatabase(path, writable, SampleProvider());
  const auto pages =
      MakeRef<RkPageStorageOnFile>(path, writable ? omReadWrite : omReadOnly, kPageSize);
  return LoadDatabase(RkOpenPacketStorage(pages), SampleProvider());
}

void MakeUpdates(IRkDBDatabase& db) {
  Ref<IRkDBDataUtils> utils;
  RkDBDataUtils(utils);
  Try([&] { utils->MakeUpdate(db.GetTable(0), db.GetTable(1)); });
  Try([&] { utils->MakeUpdate(db.GetTable(1), db.GetTable(0)); });
}

void Run(std::string_view bytes) {
  const PatchInput input(bytes);
  const std::string path = ScratchFile("damaged.rkd");
  const std::string copy_path = ScratchFile("copy.rkd");
  const std::string image = DamagedImage(input);
  WriteWholeFile(path, image);

  // Also false when a step after the opening raises past its own guards; the copy is then not
  // tried.
  const bool opens = Try([&] {
    const Ref<IRkDBDatabase> db = Open(path, false, input.options & kUnmapped);
    ReadTables(*db);
    SearchIndexes(*db);
    MakeUpdates(*db);
  });
  if (opens) Try([&] { RkDBOptimise(path, copy_path, SampleProvider()); });
  RequireModestSize(copy_path);
  // Checked after the read-only database has been released and before the file is opened for
  // writing, which may change it.
  Require(ReadWholeFile(path) == image, "reading does not change a file");

  Try([&] {
    const Ref<IRkDBDatabase> db = Open(path, true, input.options & kUnmapped);
    ChangeTables(*db);
    // Guarded by itself, so that reading and changing go on after a refused flush.
    Try([&] { db->Flush(); });
    ReadTables(*db);
    ChangeIndexes(*db);
  });
  RequireModestSize(path);
}

}  // namespace

const FuzzTarget kDatabaseFileTarget{"database_file",
                                     [] { return PatchInput::Seeds(kOptionValues); }, Run};

}  // namespace rkdb
