#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_file.h>
#include <rkdb/guid.h>
#include <rkdb/indexes.h>
#include <rkdb/object.h>
#include <rkdb/table.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rkdb {

// One open database file. One thread uses it, with its tables and indexes, at a time.
//
// Its last release flushes it. A table, row or index that the host still holds then keeps the file
// open, and refuses every change.
class IRkDBDatabase : public IRkDBInterface {
 public:
  // An integer that is stored for the host and never interpreted.
  virtual int32_t GetUserValue() = 0;
  virtual void SetUserValue(int32_t value) = 0;

  // The table called exactly `name`; null when there is none.
  virtual Ref<IRkDBTable> GetTableByName(std::string_view name) = 0;

  // The tables, numbered from 0 in the order of their creation. An index out of range raises.
  virtual int32_t GetTableCount() = 0;
  virtual Ref<IRkDBTable> GetTable(int32_t index) = 0;

  // Named UTF-8 texts that are stored for the host. One that was never set is empty. Together
  // they have less than 8192 bytes; more is refused, as is any control character but a tab or a
  // line break.
  virtual std::string GetProperty(std::string_view name) = 0;
  virtual void SetProperty(std::string_view name, std::string_view value) = 0;

  // Runs one DBQL statement. Never raises: the result is the failure's message, or empty.
  virtual std::string ExecuteQuery(std::string_view query, bool reserved) = 0;

  // A new, empty object in the temporary storage.
  virtual Ref<IRkDataFile> AllocDataFile() = 0;
  virtual Ref<IRkBitArray> AllocBitArray() = 0;

  // The identifier that the database got when it was created. It is stored with the first change:
  // until then, each open gives the database a new one.
  virtual Guid GetGUID() = 0;

  // The database's indexes.
  virtual Ref<IRkDBIndexCollection> GetIndexes() = 0;

  // Hands every change to the operating system; for a safe database, as one transaction.
  // Called by a listener before every index has heard of its row, it waits for the end of that
  // change, and a failure is raised from there.
  virtual void Flush() = 0;
};

}  // namespace rkdb
