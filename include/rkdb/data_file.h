#pragma once

#include <rkdb/object.h>

#include <cstdint>

namespace rkdb {

// A growable file of bytes inside a database or the temporary storage, also usable as an array of
// 32-bit little-endian words. Whatever was never written reads as zero. A negative position,
// count or size raises.
class IRkDataFile : public virtual IRkInterface {
 public:
  // The number of words. Raises when the size is no multiple of four.
  virtual int32_t HowLongs() = 0;

  // Writes word `index`, growing the file as needed.
  virtual void SetLong(int32_t index, int32_t value) = 0;

  // Word `index`; 0 beyond the end.
  virtual int32_t GetLong(int32_t index) = 0;

  // Writes `count` bytes at `position`, growing the file as needed.
  virtual void Write(int32_t position, const void* buffer, int32_t count) = 0;

  // Fills all `count` bytes of `buffer`, with zeros for those beyond the end.
  virtual void Read(int32_t position, void* buffer, int32_t count) = 0;

  // Shortens the file. Raises when `new_size` exceeds the size.
  virtual void Truncate(int32_t new_size) = 0;

  // The size in bytes.
  virtual int32_t Size() = 0;

  // Stores the file's changes in its container and returns its ID there, 0 for an empty file.
  // A host need not call it: `IRkDBDatabase::Flush` saves the files of a database.
  virtual int32_t Save() = 0;
};

}  // namespace rkdb
