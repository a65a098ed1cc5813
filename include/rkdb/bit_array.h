#pragma once

#include <rkdb/data_file.h>
#include <rkdb/object.h>

#include <cstdint>
#include <functional>

namespace rkdb {

// How another set is combined into the set that changes ("self").
enum RkBitOp : uint8_t {
  boOr,
  boAnd,
  boXor,
  boAndNot,  // self and not other
  boNotAnd,  // other and not self
  boCopy,    // other
};

// Hears how far a long operation has come, 0 to 100. Answering true stops the operation, which
// then returns null. An empty callback never stops anything.
using TPercentCallBack = std::function<bool(uint8_t percent)>;

// A set of numbers from 0 to 2^30 - 1, usually row ids. Numbers are taken modulo 2^30.
class IRkBitArray : public virtual IRkInterface {
 public:
  // The number of members.
  virtual int32_t Count() = 0;

  // Removes every member.
  virtual void Clear() = 0;

  // Removes the lowest member and gives it in `bit`; false and -1 when the set is empty.
  virtual bool PopFirst(int32_t& bit) = 0;

  // A copy in the temporary storage.
  virtual Ref<IRkBitArray> Clone() = 0;

  // Adds or removes `from_bit` to `to_bit` inclusive; nothing when `to_bit` is the smaller.
  virtual void SetRange(int32_t from_bit, int32_t to_bit, bool value) = 0;

  // Combines `other`, a set made by the library, into this one and returns this one.
  virtual Ref<IRkBitArray> Combine(const Ref<IRkBitArray>& other, RkBitOp op) = 0;

  // A temporary file with the members as its words, ascending.
  virtual Ref<IRkDataFile> ToDataFile() = 0;

  // A temporary set that holds word b of `map` for every member b; null when stopped. Other
  // threads wait while `callback` runs.
  virtual Ref<IRkBitArray> Remap(const Ref<IRkDataFile>& map, const TPercentCallBack& callback) = 0;

  // Whether `bit` is a member.
  virtual bool GetBit(int32_t bit) = 0;

  // Adds or removes one number.
  virtual void SetBit(int32_t bit, bool value) = 0;

  // Writes the lowest members to `buffer`, ascending and at most `max_count`; returns how many.
  virtual uint16_t GetSomeBits(int32_t* buffer, uint16_t max_count) = 0;

  // The lowest member; -1 when the set is empty.
  virtual int32_t First() = 0;
};

}  // namespace rkdb
