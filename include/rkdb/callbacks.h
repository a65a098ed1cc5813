// What a host may supply to a database: computed index values and row compression. Neither
// can change the row whose change it is called for; an attempt raises.
#pragma once

#include <rkdb/data_objects.h>
#include <rkdb/object.h>
#include <rkdb/schema.h>

#include <string>
#include <string_view>

namespace rkdb {

// Computes from a row the value that an EXTERNAL index files it under.
class IRkDBClientCallback : public virtual IRkInterface {
 public:
  // The type of the computed values, and whether each row gives an array of them.
  virtual RkDBValueType GetValueType(bool& is_array) = 0;

  // Fills `value`, an empty value or array of that type, from `row`. When it raises, the row stays
  // stored and this index misses the change.
  virtual void CalcValue(const Ref<IRkDBGroup>& row, const Ref<IRkDBDataObject>& value) = 0;
};

// Converts the rows of COMPRESSED tables on their way to and from the file.
class IRkDBClientRowCompression : public virtual IInterface {
 public:
  // With `compress` false it must give back exactly the bytes that it was handed with true.
  // A row that is compressed to no bytes is refused.
  virtual std::string ConvertRow(std::string_view data, bool compress) = 0;
};

// What a host hands to a database as it is created, opened or optimised.
class IRkDBClientCallbackProvider : public virtual IRkInterface {
 public:
  // The callback that an EXTERNAL index names; null when the host knows none.
  virtual Ref<IRkDBClientCallback> GetCallback(std::string_view name) = 0;

  // The row compressor, or null. Asked once, as the database opens.
  virtual Ref<IRkDBClientRowCompression> GetRowCompression() = 0;
};

}  // namespace rkdb
