#pragma once

#include <gmock/gmock.h>
#include <rkdb/rkdb.h>

#include <string>
#include <string_view>

#include "support/database_model.h"
#include "support/expectations.h"
#include "support/temp_dir.h"

namespace rkdb {

// A new, safe database in a real file.
class DatabaseFixture : public testing::Test {
 protected:
  DatabaseFixture() { Create(true); }

  void Create(bool safe) { RkDBCreate(path, {.Safe = safe, .Provider = provider}, db); }
  void Reopen(bool writable = true) { RkDBOpen(path, writable, provider, db); }

  // What would be found if the process were killed now: a copy of the file, opened.
  Ref<IRkDBDatabase> OpenAfterCrash() const {
    const std::string copy = dir.File("crashed.rkd");
    WriteWholeFile(copy, ReadWholeFile(path));
    Ref<IRkDBDatabase> survivor;
    RkDBOpen(copy, false, provider, survivor);
    return survivor;
  }

  std::string Query(std::string_view statement) const { return db->ExecuteQuery(statement, false); }

  const TempDir dir;
  const std::string path = dir.File("test.rkd");
  Ref<IRkDBClientCallbackProvider> provider = DatabaseModel::Provider();
  Ref<IRkDBDatabase> db;
};

}  // namespace rkdb
