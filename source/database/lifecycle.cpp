/*
 * Sets up the temporary storage and turns file names into loaded databases. Opening and creating
 * both build a container, which is a packet storage over a page storage, and hand it to
 * `LoadDatabase`; that loads the index collection and the database from their root cells.
 * Compacting loads its source in the same way, then stores both objects into a fresh container and
 * commits once. `RkInitializeModule` has to run first, since opening any database file checks for
 * the temporary storage.
 */
#include "database/lifecycle.h"

#include <string>

#include "database/database.h"
#include "database/index_collection.h"
#include "frame/conversions.h"
#include "frame/errors.h"
#include "platform/file.h"
#include "storage/factories.h"
#include "storage/packets/copy_limit.h"
#include "storage/packets/packet_access.h"
#include "storage/temporary_storage.h"

namespace rkdb {
namespace {

constexpr std::string_view kDatabaseDescription = "RkDB";
constexpr std::string_view kTemporaryDescription = "Rk.v32 temporary storage";
constexpr int kLastTemporaryNumber = 0xFF;

Ref<IRkPageStorage> OpenTemporaryFile(std::string_view temp_path) {
  for (int number = 1; number <= kLastTemporaryNumber; ++number) {
    // The number becomes two hexadecimal digits: 1 gives "01" and 26 gives "1a".
    const std::string name = Format("%s%.2x", temp_path, number);
    if (FileExists(name)) continue;
    // The name can still be taken between the check and the open, or the open can fail for another
    // reason. Either way the next number is tried, and the caller sees a failure only after all
    // 255.
    try {
      return RkOpenPageStorage(name, omTemporary, kPageSize);
    } catch (const Exception&) {
      continue;
    }
  }
  RaiseMsg("Rk.v32: cannot create temporary storage");
}

Ref<IRkPageStorage> OpenDatabaseFile(std::string_view file_name, RkOpenMode mode) {
  // Comes before the open, because `omCreate` empties an existing file: a call made too early must
  // not cost the user that file.
  RkCheckTemporaryPacketStorage();
  return RkOpenPageStorage(ForceDatabaseExt(file_name), mode, kPageSize);
}

Ref<IRkPacketStorage> CreateContainer(std::string_view file_name, bool safe) {
  return RkCreatePacketStorage(OpenDatabaseFile(file_name, omCreate), safe, kDatabaseDescription);
}

Ref<IRkPacketStorage> OpenContainer(std::string_view file_name, bool writable) {
  const Ref<IRkPageStorage> pages =
      OpenDatabaseFile(file_name, writable ? omReadWrite : omReadOnly);
  // Without a whole page there is no container to read. A file with a few bytes is then refused,
  // while one with none goes on to become a new container.
  if (pages->GetPageCount() != 0) return RkOpenPacketStorage(pages);
  // Less than a page is no database, but it is somebody's data.
  RaiseIf(FileHasContent(ForceDatabaseExt(file_name)),
          "Cannot detect type of the storage: invalid header");
  return RkCreatePacketStorage(pages, false, kDatabaseDescription);
}

}  // namespace

void RkInitializeModule(std::string_view temp_path) {
  // Tested before any file is made, so a second call leaves the first storage in place.
  RaiseIf(RkGetTemporaryPacketStorage(false) != nullptr, "Rk.v32 module allready initialized");
  const Ref<IRkPageStorage> pages =
      temp_path.empty() ? RkCreateMemPageStorage(kPageSize) : OpenTemporaryFile(temp_path);
  RkSetTemporaryPacketStorage(RkCreatePacketStorage(pages, false, kTemporaryDescription));
}

Ref<IRkDBDatabase> RkOpenDatabase(std::string_view file_name, bool writable,
                                  const Ref<IRkDBClientCallbackProvider>& provider) {
  return LoadDatabase(OpenContainer(file_name, writable), provider);
}

Ref<IRkDBDatabase> RkCreateDatabase(std::string_view file_name, bool safe,
                                    const Ref<IRkDBClientCallbackProvider>& provider) {
  return LoadDatabase(CreateContainer(file_name, safe), provider);
}

void RkOptimiseDatabase(std::string_view src_file, std::string_view dst_file,
                        const Ref<IRkDBClientCallbackProvider>& provider) {
  // The source comes first, so that one that does not load costs the destination nothing.
  const Ref<IRkPacketStorage> source = RkOpenPacketStorage(OpenDatabaseFile(src_file, omReadOnly));
  const Ref<IRkDBDatabase> db = LoadDatabase(source, provider);
  const Ref<IRkPacketStorage> target = CreateContainer(dst_file, false);
  // Declared ahead of the first store and alive until the function returns, so it spans both
  // copies, the root cells and the commit.
  const CopyLimit limit(*target, RkContainerSize(*source));
  const int32_t database_id = InstanceAs<RkPersistDatabase>(db).StoreInstanceTo(target);
  const int32_t indexes_id =
      InstanceAs<RkPersistDatabaseIndexes>(db->GetIndexes()).StoreInstanceTo(target);
  // Only now: a copy that fails must not pass for a database that merely has no indexes.
  target->SetRoot(kDatabaseRoot, database_id);
  target->SetRoot(kIndexesRoot, indexes_id);
  // One commit covers both objects and both root cells, so the database is not committed without
  // its indexes.
  target->Commit();
}

Ref<IRkDBDatabase> LoadDatabase(const Ref<IRkPacketStorage>& storage,
                                const Ref<IRkDBClientCallbackProvider>& provider) {
  Ref<IRkDBDatabase> db;
  try {
    // The indexes come first because the constructor of the database takes them.
    const auto indexes = MakeRef<RkPersistDatabaseIndexes>(kIndexesRoot, storage);
    db = MakeRef<RkPersistDatabase>(kDatabaseRoot, storage, indexes, provider);
  } catch (...) {
    storage->Abandon();  // not even tidied as it closes
    storage->RaiseWithDamagePassedOver();
  }
  // Reached only when both objects have loaded; a failed load leaves through the handler, with the
  // damage named in its exception.
  storage->LogDamagePassedOver();
  return db;
}

}  // namespace rkdb
