#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/data_file.h>

#include <cstdint>

#include "fulltext/engine/objects/qel_object.h"

namespace rkdb {

// A memo handler: it gives each record of a base one data file of any size.
class TAbstractMemo : public TQelObject {
 public:
  using TQelObject::TQelObject;

  // The record's file, or a new, empty one.
  virtual Ref<IRkDataFile> GetMemo(int32_t rec) = 0;

  // Takes the file away from the record; the caller answers for it from then on.
  virtual Ref<IRkDataFile> ExtractMemo(int32_t rec) = 0;

  // An empty file in the handler's container, to be filled and given to `SetMemo`.
  virtual Ref<IRkDataFile> NewMemoFile() { return Container()->NewDataFile(0); }

  // Null removes the record's memo.
  virtual void SetMemo(int32_t rec, const Ref<IRkDataFile>& file) = 0;

  virtual bool HasMemo(int32_t rec) = 0;
  virtual Ref<IRkBitArray> GetMemoRecords() = 0;

  // The next handler of the same base; null after the last.
  TAbstractMemo* NextMemo() const { return next_memo_; }

 private:
  friend class TAbstractBase;

  TAbstractMemo* next_memo_ = nullptr;
};

}  // namespace rkdb
