#pragma once

#include <rkdb/callbacks.h>
#include <rkdb/database.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/dbql/statements.h"
#include "database/index_collection.h"
#include "database/root_object.h"
#include "database/table/table.h"

namespace rkdb {

// One open database: its tables, its properties, and the links from the tables to the indexes.
//
// It also owns the index collection, though that is stored under a root cell of its own; so the
// indexes, like the tables, refuse changes once the database is gone. A table holds the indexes
// that listen to it and each of those holds the table, until the database ends the listening.
class RkPersistDatabase final : public RkPersistRoot, public IRkDBDatabase {
 public:
  static constexpr uint8_t kClassID = 20;
  static constexpr std::string_view kClassName = "RkPersistDatabase";

  RkPersistDatabase(Ref<IRkPacketStorage> storage, int32_t id);

  // `indexes` and `provider` may be null.
  RkPersistDatabase(RootSlot root_slot, const Ref<IRkPacketStorage>& storage,
                    Ref<RkPersistDatabaseIndexes> indexes,
                    Ref<IRkDBClientCallbackProvider> provider);

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }
  void OnPersistAction(RkPersistAction& action) override;

  int32_t GetUserValue() override { return user_value_; }
  void SetUserValue(int32_t value) override;
  Ref<IRkDBTable> GetTableByName(std::string_view name) override { return Ref(FindTable(name)); }
  int32_t GetTableCount() override { return Count32(tables_); }
  Ref<IRkDBTable> GetTable(int32_t index) override { return Ref(&TableAt(index)); }
  std::string GetProperty(std::string_view name) override;
  void SetProperty(std::string_view name, std::string_view value) override;
  std::string ExecuteQuery(std::string_view query, bool reserved) override;
  Ref<IRkDataFile> AllocDataFile() override;
  Ref<IRkBitArray> AllocBitArray() override;
  Guid GetGUID() override { return guid_; }
  Ref<IRkDBIndexCollection> GetIndexes() override { return indexes_; }
  void Flush() override;

  // Runs one statement. A failure is logged and raised.
  void ExecQuery(std::string_view query);

  // The position of the first table called exactly `name`; false and -1 when there is none.
  bool FindTableIndex(std::string_view name, int32_t& index) const;

  // Raises when `index` is out of range.
  RkPersistTable& TableAt(int32_t index) const;

  // Null when the host knows no such callback.
  Ref<IRkDBClientCallback> FindCallback(std::string_view name) const;

 private:
  ~RkPersistDatabase() override;

  void AfterConstruction() override;
  void BeforeDestruction() noexcept override;
  void DoLoad(int32_t id) override;
  void DoRelease() override {}  // the destructor still needs the tables

  RkPersistTable* FindTable(std::string_view name) const;
  bool PostponeFlush();

  // In database_statements.cpp.
  void Execute(const TLexStmt& stmt);
  void CreateTable(const TLexStmtCreateTable& stmt);
  void CreateIndex(const TLexStmtCreateIndex& stmt);
  RkIndexAccessInfo AccessInfoOf(const TLexStmtCreateIndex& stmt) const;
  void UpdateObject(const TLexStmtUpdate& stmt);

  // In database_links.cpp. An index whose source is missing stays unfed, without a failure.
  void LinkIndex(RkIndex& index);
  void LinkCallback(RkIndex& index, RkPersistTable& table);

  Guid guid_;
  std::vector<Ref<RkPersistTable>> tables_;
  int32_t user_value_ = 0;
  std::string properties_;
  Ref<RkPersistDatabaseIndexes> indexes_;
  Ref<IRkDBClientCallbackProvider> provider_;
  Ref<IRkDBClientRowCompression> row_compression_;
};

}  // namespace rkdb
